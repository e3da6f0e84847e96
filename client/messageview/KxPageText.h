#pragma once

#include <QString>
#include <QStringView>

#include <initializer_list>

// The two rules every piece of the message page is written by.
namespace KxPageText {

// The template with each placeholder %1 to %99 replaced by its value (%k by the k-th), in one
// pass: a value that holds "%1" is never read again as a placeholder. A placeholder beyond the
// values, and a '%' that starts none, stay as they stand. Placeholders are read as QString::arg
// reads them: one or two digits.
QString fill(QStringView pattern, std::initializer_list<QString> values);

// Outside text made safe for the page (CUtil::HtmlEncode: & < > " ').
QString encode(const QString &text);
// The same but the apostrophe, for a value that only ever stands inside double quotes.
QString encodeKeepApostrophe(const QString &text);

} // namespace KxPageText
