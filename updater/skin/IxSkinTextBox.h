#pragma once

#include "platform/draw/DrawTypes.h"

#include <QPoint>
#include <QString>

// What the markup, the handlers and the combo box ask of a text box.
class IxSkinTextBox
{
public:
    // Replaces the content: ignored for 65534 characters or more and for characters the number
    // or natural rule refuses; the maximum length does not apply.
    virtual void SetText(const QString &text, bool redraw) = 0;
    // The content; empty while it is the hint.
    virtual QString GetText() = 0;
    // An empty path keeps the image and answers false; otherwise whether the image loaded.
    virtual bool SetBackgroundImage(const QString &path) = 0;
    virtual bool SetBackgroundImageDisable(const QString &path) = 0;
    virtual void SetReadOnly(bool readOnly) = 0;
    virtual void SetNumberOnly(bool numberOnly) = 0;
    virtual void SetNatural(bool natural) = 0;
    virtual void SetPassword(bool password) = 0;
    virtual void SetMaxLength(int length) = 0;
    // Shown from the next creation or loss of focus on.
    virtual void SetInputHintText(const QString &text) = 0;
    virtual void SetSelectedBackColor(Draw::Argb argb) = 0;
    virtual void SetCaretColor(Draw::Argb argb) = 0;
    // "TextBox_Cut", "TextBox_Copy", "TextBox_Paste", "TextBox_Delete", "TextBox_SelectAll".
    virtual bool DoCommand(const QString &command) = 0;
    virtual bool HasSelection() = 0;
    virtual bool CanPaste() = 0;
    virtual bool HasText() = 0;
    // Where the last context-menu request was made, control coordinates.
    virtual QPoint GetContextMenuPoint() = 0;
    virtual void SetClearText(bool clear) = 0;
    // Applied to the text area at creation.
    virtual void SetMargin(int left, int top, int right, int bottom) = 0;

protected:
    virtual ~IxSkinTextBox() = default;
};
