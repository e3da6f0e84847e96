#pragma once

#include "controls/CKxPushButton.h"
#include "controls/CKxPushButtonEx.h"

#include <QRect>

// The client's push buttons in its look: colours by a colour type, most of them from the skin
// colour, re-applied by ApplySkinColors when the skin colour changes.
//
// Colour types of CUIPushButton: 0 the skin colour (hover darker, pressed lighter), 1 light
// blue-grey with a border, 2 white with a border, 3 white with the light skin colour under the
// mouse, 4 red; any other type keeps the library's backgrounds and sets no text colour.
class CUIPushButton : public CKxPushButton
{
    Q_OBJECT
public:
    // radii: left() the top-left, top() the top-right, width() the bottom-right and height()
    // the bottom-left corner radius; a null QRect gives square corners.
    CUIPushButton(QWidget *parent, int colorType, int fontSize, QRect radii = QRect());
    ~CUIPushButton() override;

    virtual void ApplySkinColors();

    int colorType() const { return m_nColorType; }
    // Takes effect at the next ApplySkinColors.
    void setColorType(int type) { m_nColorType = type; }

private:
    int m_nColorType;
    QRect m_radii;
    int m_nFontSize;
};

// The icon push button in the client's look: colour type 0 the skin colour under the mouse and
// pressed, 1 light blue with a blue hover text; the resting background stays the library's.
class CUIPushButtonEx : public CKxPushButtonEx
{
    Q_OBJECT
public:
    CUIPushButtonEx(QWidget *parent, int colorType, int fontSize);
    ~CUIPushButtonEx() override;

    virtual void ApplySkinColors();

    int colorType() const { return m_nColorType; }

private:
    int m_nColorType;
    int m_nFontSize;
};
