#!/usr/bin/env bash
# The translation check on small trees: a key missing in one language, an unfinished text, a
# key of the core without a text, an updater profile missing a key and a key written twice each
# fail; a key only tests use passes; the project passes.
set -uo pipefail
check="$1"
root="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

ts() { # file language key=text...
  local file="$1" lang="$2"
  shift 2
  {
    echo '<?xml version="1.0" encoding="utf-8"?>'
    echo "<TS version=\"2.1\" language=\"$lang\"><context><name>DUX-client</name>"
    for pair in "$@"; do
      local key="${pair%%=*}" text="${pair#*=}" kind=""
      if [ "$text" = "@unfinished" ]; then kind=' type="unfinished"'; text=""; fi
      echo "<message><source>$key</source><translation$kind>$text</translation></message>"
    done
    echo '</context></TS>'
  } > "$file"
}

profile() { # folder key=text...
  local folder="$1"
  shift
  mkdir -p "$folder"
  {
    echo '<ResourceDictionary>'
    for pair in "$@"; do echo "  <sys:String x:Key=\"${pair%%=*}\">${pair#*=}</sys:String>"; done
    echo '</ResourceDictionary>'
  } > "$folder/common.xaml"
}

tree() { # name: a complete tree, to be spoilt by the case
  local t="$work/$1"
  mkdir -p "$t/client/resources/i18n" "$t/updater/app" "$t/updater/resources/skin" "$t/tests"
  echo 'QString a = tr_("IDS_A"); QString b = QStringLiteral("IDS_B");' > "$t/client/a.cpp"
  echo 'QString t = GetLanguageString(QStringLiteral("ml_Title"));' > "$t/updater/app/u.cpp"
  echo 'SetLanguageString(QStringLiteral("ml_Message_Text_1"), x);' >> "$t/updater/app/u.cpp"
  echo '<Label Text="{ml_Close}"/><Label Text="{ml_Message_Text_1}"/>' > "$t/updater/resources/skin/Main.cml"
  for lang in enu chs cht ja; do ts "$t/client/resources/i18n/i18n_$lang.ts" "$lang" "IDS_A=a" "IDS_B=b"; done
  for folder in en-US zh-CN zh-TW ja; do profile "$t/updater/resources/lang/$folder" "ml_Title=t" "ml_Close=c"; done
  echo "$t"
}

fail=0
expect() { # name code pattern
  local out code
  out="$(python3 "$check" "$work/$1")"
  code=$?
  if [ "$code" -ne "$2" ] || ! grep -q -- "$3" <<< "$out"; then
    echo "case $1: exit $code, expected $2 with '$3'; output:"
    echo "$out"
    fail=1
  fi
}

t="$(tree complete)"
expect complete 0 ''

t="$(tree missing)"
ts "$t/client/resources/i18n/i18n_ja.ts" ja "IDS_B=b"
expect missing 1 '^i18n_ja.ts: IDS_A is missing (used in client/a.cpp)$'

t="$(tree unfinished)"
ts "$t/client/resources/i18n/i18n_cht.ts" zh_TW "IDS_A=a" "IDS_B=@unfinished"
expect unfinished 1 '^i18n_cht.ts: IDS_B is unfinished$'

t="$(tree onlyinfile)"
ts "$t/client/resources/i18n/i18n_enu.ts" enu "IDS_A=a" "IDS_B=b" "IDS_DYNAMIC=d"
expect onlyinfile 1 '^i18n_chs.ts: IDS_DYNAMIC is missing$'

t="$(tree core)"
mkdir -p "$t/core/store"
echo 'return msgctx::tr("IDS_FROM_THE_CORE");' > "$t/core/store/s.cpp"
expect core 1 '^i18n_enu.ts: IDS_FROM_THE_CORE is missing (used in core/store/s.cpp)$'

t="$(tree twice)"
ts "$t/client/resources/i18n/i18n_chs.ts" zh_CN "IDS_A=a" "IDS_B=b" "IDS_B=c"
expect twice 1 '^i18n_chs.ts: IDS_B is there twice$'

t="$(tree testonly)"
echo 'EXPECT_EQ(tr_("IDS_ONLY_IN_A_TEST"), QString());' > "$t/tests/t.cpp"
expect testonly 0 ''

t="$(tree updater)"
profile "$t/updater/resources/lang/zh-TW" "ml_Title=t"
expect updater 1 '^lang/zh-TW/common.xaml: ml_Close is missing (used in updater/resources/skin/Main.cml)$'

out="$(python3 "$check" "$root")"
if [ $? -ne 0 ]; then
  echo "the project's own texts:"
  echo "$out"
  fail=1
fi
exit $fail
