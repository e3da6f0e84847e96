#pragma once

#include "tools/CScreenCapCommonToolbar.h"

class CKxPushButtonEx;
class CKXGeneralCombobox;
class QSignalMapper;

// The line widths of the shape tools and the pen.
using SCREEN_CAPTURE_TOOL_WIDTH = int;

// The second toolbar of the rectangle, ellipse, arrow and pen: three line widths (2, 4, 8) and
// the palette.
class CScreenCapSubToolbar : public CScreenCapCommonToolbar
{
    Q_OBJECT
public:
    explicit CScreenCapSubToolbar(QWidget *parent);

    // Checks the button of the width (none for another value) and shows the colour.
    void setWidthAndColour(int width, const QColor &colour);
    // I, II and III.
    CKxPushButtonEx *widthButton(int index) const { return m_pWidthButtons[index]; }

signals:
    void PenWidthClicked(SCREEN_CAPTURE_TOOL_WIDTH nWidth);

public slots:
    void SLOT_PenWidthClick(int index);

private:
    QSignalMapper *m_pWidthMapper;
    CKxPushButtonEx *m_pWidthButtons[3] = {};
};

// The second toolbar of the text tool: the text size and the palette.
class CScreenCapSubTextToolbar : public CScreenCapCommonToolbar
{
    Q_OBJECT
public:
    explicit CScreenCapSubTextToolbar(QWidget *parent);

    // Shows the size (a size the list lacks leaves the box as it is) and the colour, without
    // reporting the size as picked.
    void setSizeAndColour(int size, const QColor &colour);
    CKXGeneralCombobox *sizeBox() const { return m_pSizeBox; }

signals:
    void TextWidthSelected(int nSize);

public slots:
    void SLOT_TextSize(const QString &strSize);

private:
    CKXGeneralCombobox *m_pSizeBox;
};
