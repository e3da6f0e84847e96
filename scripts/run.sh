#!/usr/bin/env bash
# Fresh machine to a signed-in client: installs the packages, builds everything, starts the
# local test server with its shipped fixture on fixed trial ports and the client for alice
# (or the user named: scripts/run.sh bob), who signs in by herself.
#
# Everything the run makes lies under build/run (the CA and certificate in tls/, the server's
# file store, one folder per user with its XDG folders); deleting build/run starts afresh.
# Ports: KX_RUN_IM_PORT, KX_RUN_HTTP_PORT, KX_RUN_HTTPS_PORT, KX_RUN_FILE_PORT,
# KX_RUN_VNC_PORT override the defaults below. A client started while the server runs (a
# second user) uses that server; the server is stopped by the run that started it, when its
# client exits.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"
user="${1:-alice}"
case "$user" in
  alice) password=alice-pass ;;
  bob) password=bob-pass ;;
  *) echo "run.sh: the trial users are alice and bob, not \"$user\"" >&2; exit 2 ;;
esac

im_port="${KX_RUN_IM_PORT:-47101}"
http_port="${KX_RUN_HTTP_PORT:-47102}"
https_port="${KX_RUN_HTTPS_PORT:-47103}"
file_port="${KX_RUN_FILE_PORT:-47104}"
vnc_port="${KX_RUN_VNC_PORT:-47105}"

"$root/scripts/deps.sh"
"$root/scripts/build.sh" "$build"

run="$build/run"
tls="$run/tls"
program_dir="$build/client"
server="$build/tools/localserver/kx-localserver"
mkdir -p "$run"
chmod 700 "$run"

# A throw-away CA and a certificate for 127.0.0.1 signed by it, made once.
if [ ! -f "$tls/server.pem" ]; then
  mkdir -p "$tls"
  chmod 700 "$tls"
  openssl req -x509 -newkey rsa:2048 -nodes -days 3650 -subj "/CN=VelkaConnect trial CA" \
    -keyout "$tls/ca.key" -out "$tls/ca.pem" 2>/dev/null
  openssl req -newkey rsa:2048 -nodes -subj "/CN=127.0.0.1" \
    -keyout "$tls/server.key" -out "$tls/server.csr" 2>/dev/null
  printf 'subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\n' >"$tls/ext.cnf"
  openssl x509 -req -in "$tls/server.csr" -CA "$tls/ca.pem" -CAkey "$tls/ca.key" \
    -CAcreateserial -days 3650 -extfile "$tls/ext.cnf" -out "$tls/server.pem" 2>/dev/null
  rm -f "$tls/server.csr" "$tls/ext.cnf"
fi

# The throw-away publisher key pair the local server signs its test installer with, made once;
# the updater beside the client accepts that installer only with its public half.
if [ ! -f "$tls/publisher.key" ]; then
  openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:P-256 -out "$tls/publisher.key" 2>/dev/null
  openssl pkey -in "$tls/publisher.key" -pubout -out "$tls/publisher.pem" 2>/dev/null
fi

port_in_use() {
  (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null
}

server_pid=""
stop_server() {
  if [ -n "$server_pid" ]; then
    kill "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
  fi
}

if [ -f "$run/server.pid" ] && kill -0 "$(cat "$run/server.pid")" 2>/dev/null; then
  echo "run.sh: the local server started by an earlier run is running; $user signs in there"
else
  for port in "$im_port" "$http_port" "$https_port" "$file_port" "$vnc_port"; do
    if port_in_use "$port"; then
      echo "run.sh: port $port of 127.0.0.1 is taken; free it or choose other ports" \
        "(KX_RUN_IM_PORT, KX_RUN_HTTP_PORT, KX_RUN_HTTPS_PORT, KX_RUN_FILE_PORT," \
        "KX_RUN_VNC_PORT)" >&2
      exit 1
    fi
  done
  mkdir -p "$run/files"
  "$server" --fixture "$root/tools/localserver/fixture.json" \
    --im-port "$im_port" --http-port "$http_port" --https-port "$https_port" \
    --file-port "$file_port" --vnc-repeater-port "$vnc_port" --file-store "$run/files" \
    --tls-cert "$tls/server.pem" --tls-key "$tls/server.key" \
    --update-key "$tls/publisher.key" >"$run/server.log" 2>&1 &
  server_pid=$!
  echo "$server_pid" >"$run/server.pid"
  trap 'stop_server; rm -f "$run/server.pid"' EXIT
  # Up once it printed its listeners.
  for _ in $(seq 1 100); do
    grep -q '^im_port=' "$run/server.log" 2>/dev/null && break
    kill -0 "$server_pid" 2>/dev/null || break
    sleep 0.1
  done
  if ! grep -q '^im_port=' "$run/server.log" 2>/dev/null; then
    echo "run.sh: the local server did not start:" >&2
    cat "$run/server.log" >&2
    exit 1
  fi
fi

# The installation's settings: the servers of this run and the CA their certificate is from.
# The user server is HTTPS (it is unless on port 80).
mkdir -p "$program_dir/settings"
cat >"$program_dir/settings/sys_prod.ini" <<INI
[sys]
AppKey=velka-test

[network]
msg_server_ip=127.0.0.1
msg_server_port=$im_port
user_server_ip=127.0.0.1
user_server_port=$https_port
file_server_ip=127.0.0.1
file_server_port=$file_port
ca_certificates=$tls/ca.pem

[zev]
SNBaseUrl=https://127.0.0.1:$https_port/mpm-api
UserInfoUrl=https://127.0.0.1:$https_port/mapservice/user/detail?uid=%1&ssoToken=%2
INI

# The updater's installation: its skin, and the publisher's key and the CA of this run.
cat >"$program_dir/Liftgate/update.ini" <<INI
[Setting]
Skin=Liftgate
PublisherKey=$tls/publisher.pem
CACertificates=$tls/ca.pem
INI

# The user's own folders: the home stays untouched.
home="$run/$user"
mkdir -p "$home/config" "$home/data" "$home/cache" "$home/Documents"
chmod 700 "$home"
printf 'XDG_DOCUMENTS_DIR="%s"\n' "$home/Documents" >"$home/config/user-dirs.dirs"
export XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" XDG_CACHE_HOME="$home/cache"

# The first run saves the user's login with its password and automatic login.
if [ ! -f "$home/.seeded" ]; then
  printf '%s\n' "$password" | "$build/tools/seedlogin/kx-seedlogin" \
    --program-dir "$program_dir" --user "$user" --user-id "$user" --auto
  touch "$home/.seeded"
fi

echo "run.sh: $user signs in; the client's log is in $home/client.log"
set +e
"$program_dir/VelkaConnect" >"$home/client.log" 2>&1
status=$?
set -e
exit $status
