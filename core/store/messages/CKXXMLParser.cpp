/*
 * Converts between Qt values and the colour, markup and XML texts of messages. The XML readers go
 * through documentElement(), which checks the nesting before it builds the tree, and then search
 * the tree with the recursive Find helpers. No state is kept between calls, and a failed read
 * shows as a false result.
 */
#include "store/messages/CKXXMLParser.h"

#include "store/messages/MessagesLog.h"

#include <QByteArray>
#include <QDomDocument>
#include <QXmlStreamReader>

namespace {

// Must stay equal to the extra name written out in GenerateAtAdvanceBody(), since
// ParseAtAdvanceBody() looks the value up by it.
const QString kConfirmExtra = QStringLiteral("velka_groupchat_confirm");

QString hexPair(int value)
{
    return QString::number(value, 16).toUpper().rightJustified(2, QLatin1Char('0'));
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return 0;
}

// Message bodies nest a few levels; the tree is built and walked by recursion, so a body from
// a peer that nests deeper is refused before it is built.
constexpr int kMaxXmlDepth = 256;

// Reads the text as a stream of tokens, so the depth is known before any tree exists. End tags
// lower the count again, so siblings do not add up: 300 children of one root reach depth 2.
bool withinDepth(const QString &xml)
{
    QXmlStreamReader reader(xml);
    int depth = 0;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        // The count goes up before the comparison: 256 nested elements pass, the 257th is refused.
        if (token == QXmlStreamReader::StartElement && ++depth > kMaxXmlDepth) {
            qCWarning(lcKxMessages,
                "a message body of %d characters nests more than %d elements; "
                "not read",
                int(xml.size()), kMaxXmlDepth);
            return false;
        }
        if (token == QXmlStreamReader::EndElement)
            --depth;
    }
    return true;
}

// The document element of a text parsed without namespaces; null when it does not parse.
QDomElement documentElement(const QString &xml, QDomDocument &document)
{
    // The depth check must come first, because setContent() already builds the tree.
    if (!withinDepth(xml) || !document.setContent(xml, false))
        return QDomElement();
    return document.documentElement();
}

} // namespace

QString CKXXMLParser::CKXXMLGenerateColorString(const QColor &color)
{
    return QLatin1Char('#') + hexPair(color.red()) + hexPair(color.green()) + hexPair(color.blue());
}

QColor CKXXMLParser::CKXXMLParseColorString(const QString &text)
{
    // Guarantees that index 6, the last one read below, exists; the UTF-8 form is never shorter
    // than the QString.
    if (text.size() < 7)
        return QColor(0, 0, 0, 255);
    const QByteArray bytes = text.toUtf8();
    // Joins two hex digits: "#1A2B3C" gives 1 * 16 + 10 = 26 for red, then 43 and 60.
    const auto pair
        = [&bytes](int at) { return hexDigit(bytes.at(at)) * 16 + hexDigit(bytes.at(at + 1)); };
    return QColor(pair(1), pair(3), pair(5), 255);
}

QString CKXXMLParser::CKXXMLParseXMLEncode(QString &text)
{
    // Ampersands go first because the later replacements insert new ones: in the reverse order a
    // less-than sign would become &lt; and then &amp;lt;.
    text.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    text.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    text.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    text.replace(QLatin1Char('"'), QLatin1String("&quot;"));
    text.replace(QLatin1Char('\''), QLatin1String("&apos;"));
    text.replace(QLatin1Char(' '), QLatin1String("&nbsp;"));
    return text;
}

// Adds to the caller's map without clearing it; a repeated name keeps the last value. A rule
// without usable extras still returns true, so callers must look for the name they need.
bool CKXXMLParser::CKXXMLParseExtraObject(const QString &xml, QMap<QString, QString> &extras)
{
    QDomDocument document;
    const QDomElement root = documentElement(xml, document);
    if (root.isNull())
        return false;
    QDomElement advance;
    if (!FindXmlChild(root, QStringLiteral("advance"), advance))
        return false;
    const QDomElement rule = advance.firstChildElement();
    if (rule.isNull() || rule.tagName().compare(QLatin1String("rule"), Qt::CaseInsensitive) != 0)
        return false;
    for (QDomElement extra = rule.firstChildElement(); !extra.isNull();
         extra = extra.nextSiblingElement()) {
        if (extra.tagName().compare(QLatin1String("extra"), Qt::CaseInsensitive) != 0
            || !extra.hasAttribute(QStringLiteral("name")))
            continue;
        extras.insert(extra.attribute(QStringLiteral("name")), extra.text());
    }
    return true;
}

bool CKXXMLParser::FindXmlChild(const QDomElement &element, const QString &tag, QDomElement &found)
{
    if (element.tagName() == tag) {
        found = element;
        return true;
    }
    for (QDomElement child = element.firstChildElement(); !child.isNull();
         child = child.nextSiblingElement()) {
        if (FindXmlChild(child, tag, found))
            return true;
    }
    return false;
}

void CKXXMLParser::FindAllXmlChild(
    const QDomElement &element, const QString &tag, QList<QDomElement> &found)
{
    if (element.tagName() == tag)
        found.append(element);
    // The children are searched even when the start element matched, but a matching child is not
    // entered: of two nested "remind" elements below the start, the outer one is listed.
    for (QDomElement child = element.firstChildElement(); !child.isNull();
         child = child.nextSiblingElement()) {
        if (child.tagName() == tag)
            found.append(child);
        else
            FindAllXmlChild(child, tag, found);
    }
}

QString CKXXMLParser::GenerateAtAdvanceBody(const QString &value)
{
    return QStringLiteral("\t<advance xmlns = \"urn:xmpp:tavesh:advance:message:v1\">\t<rule "
                          "action = \"alert\">\t<extra name = \"velka_groupchat_confirm\">%1\t"
                          "</extra>\t</rule>\t</advance>\"")
        .arg(value);
}

bool CKXXMLParser::ParseAtAdvanceBody(const QString &xml, QString &value)
{
    QMap<QString, QString> extras;
    if (!CKXXMLParseExtraObject(xml, extras) || !extras.contains(kConfirmExtra))
        return false;
    value = extras.value(kConfirmExtra);
    return true;
}

bool CKXXMLParser::ParseAtTaveshBody(const QString &xml, QStringList &ids)
{
    QDomDocument document;
    const QDomElement root = documentElement(xml, document);
    if (root.isNull())
        return false;
    QList<QDomElement> reminds;
    FindAllXmlChild(root, QStringLiteral("remind"), reminds);
    // Follows the ids appended and not the elements found, so "remind" elements without a jid give
    // false.
    bool appended = false;
    for (const QDomElement &remind : reminds) {
        const QString jid = remind.attribute(QStringLiteral("jid"));
        if (!jid.isEmpty()) {
            ids.append(jid);
            appended = true;
        }
    }
    return appended;
}
