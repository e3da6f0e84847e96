// The XML forms inside message bodies: the "advance" block with its extra values and the
// mentioned ids. Properties: a body reads the same twice; a mention is only reported with an id;
// and the same body nested deeper than the reader's bound is refused by both readers.
#include "FuzzSupport.h"

#include "store/messages/CKXXMLParser.h"

#include <QMap>
#include <QString>
#include <QStringList>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString xml = QString::fromUtf8(reinterpret_cast<const char *>(data), int(size));

    QMap<QString, QString> extras;
    const bool read = CKXXMLParser::CKXXMLParseExtraObject(xml, extras);
    QMap<QString, QString> again;
    KX_FUZZ_CHECK(CKXXMLParser::CKXXMLParseExtraObject(xml, again) == read, "read once only");
    KX_FUZZ_CHECK(again == extras, "two readings differ");
    KX_FUZZ_CHECK(read || extras.isEmpty(), "extras of a body that does not read");

    QStringList ids;
    const bool mentioned = CKXXMLParser::ParseAtTaveshBody(xml, ids);
    KX_FUZZ_CHECK(mentioned == !ids.isEmpty(), "mentions reported without an id");
    for (const QString &id : ids)
        KX_FUZZ_CHECK(!id.isEmpty(), "an empty mentioned id");

    const QString deep
        = QStringLiteral("<p>").repeated(300) + xml + QStringLiteral("</p>").repeated(300);
    QMap<QString, QString> deepExtras;
    QStringList deepIds;
    KX_FUZZ_CHECK(!CKXXMLParser::CKXXMLParseExtraObject(deep, deepExtras), "a deep body read");
    KX_FUZZ_CHECK(!CKXXMLParser::ParseAtTaveshBody(deep, deepIds), "a deep body's mentions read");
    return 0;
}
