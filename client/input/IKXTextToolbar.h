#pragma once

class QColor;
class QString;

// The formatting interface of an input that the text format toolbar drives: each call applies
// one attribute to the input's whole text. Implementers derive from it beside their widget base.
class IKXTextToolbar
{
public:
    virtual void SetFontFamily(const QString &family) = 0;
    // The point size as decimal text.
    virtual void SetFontSize(const QString &size) = 0;
    virtual void SetFontBold(bool bold) = 0;
    virtual void SetFontItalic(bool italic) = 0;
    virtual void SetFontUnderline(bool underline) = 0;
    virtual void SetFontColor(const QColor &color) = 0;
    virtual void SetFontStrikeOut(bool strikeOut) = 0;
};
