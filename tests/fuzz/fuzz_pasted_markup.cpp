// Pasted markup, as the chat edit cuts it down. Properties: the result is empty or one run of
// the edit's own paragraphs, spans and pictures, with nothing of the input's markup left in it
// (every "<" of the input's text is an entity).
#include "FuzzSupport.h"

#include "input/CKXChatEdit.h"
#include "input/PastedMarkupPage.h"

#include <QApplication>
#include <QRegularExpression>
#include <QString>
#include <QTextCharFormat>

namespace {

QApplication *g_app = nullptr;
CKXChatEdit *g_edit = nullptr;

// The markup the conversion itself writes.
const QRegularExpression &ownMarkup()
{
    static const QRegularExpression own(QStringLiteral(
        "<p style = \"[^\"<>]*\">|</p><p style=\" [^\"<>]*\">|</p>|<span style=\"[^\"<>]*\">"
        "|</span>|<img src=\"[^\"<>]*\" width=\"[0-9]+\" height=\"[0-9]+\"/>"));
    return own;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    g_app = new QApplication(*argc, *argv);
    g_edit = new CKXChatEdit(false, QStringLiteral("fuzz"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString markup = QString::fromUtf8(reinterpret_cast<const char *>(data), int(size));
    QTextCharFormat format;
    format.setFontFamily(QStringLiteral("Sans"));
    format.setFontPointSize(12);
    const QString result = g_edit->ConvertPastedHtml(markup, format);
    g_edit->ClearSentPictures();
    if (!result.isEmpty()) {
        KX_FUZZ_CHECK(result.startsWith(QLatin1String("<p style = ")), "no opening paragraph");
        KX_FUZZ_CHECK(result.endsWith(QLatin1String("</p>")), "no closing paragraph");
        QString rest = result;
        rest.remove(ownMarkup());
        KX_FUZZ_CHECK(!rest.contains(QLatin1Char('<')) && !rest.contains(QLatin1Char('>')),
            "markup of the input came through");
    }
    // Whatever the markup asks to load is refused by the page's network, never fetched.
    const auto *page = qobject_cast<CPastedMarkupPage *>(CKXChatEdit::htmlPage());
    KX_FUZZ_CHECK(page != nullptr, "no off-screen page");
    return 0;
}
