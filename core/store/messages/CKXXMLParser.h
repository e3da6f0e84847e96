#pragma once

#include "runtime/KxCore2Global.h"

#include <QColor>
#include <QDomElement>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

// Static helpers for the small XML and text forms inside message bodies and settings: colour
// strings, escaping for markup, the "advance" block with its extra values, mention elements.
class KXCORE2_EXPORT CKXXMLParser
{
public:
    // "#RRGGBB", upper case, no alpha.
    static QString CKXXMLGenerateColorString(const QColor &color);
    // Opaque black for a text shorter than seven characters; a digit that is no hex counts 0.
    static QColor CKXXMLParseColorString(const QString &text);
    // Escapes in place (ampersand first, spaces last as "&nbsp;") and returns the result.
    static QString CKXXMLParseXMLEncode(QString &text);
    static bool CKXXMLParseExtraObject(const QString &xml, QMap<QString, QString> &extras);
    // The first element named tag in document order, the element itself included.
    static bool FindXmlChild(const QDomElement &element, const QString &tag, QDomElement &found);
    // Matching elements; below the start a match hides the matches nested inside it.
    static void FindAllXmlChild(
        const QDomElement &element, const QString &tag, QList<QDomElement> &found);
    static QString GenerateAtAdvanceBody(const QString &value);
    static bool ParseAtAdvanceBody(const QString &xml, QString &value);
    // Appends the "jid" of every "remind" element; true when one was appended.
    static bool ParseAtTaveshBody(const QString &xml, QStringList &ids);
};
