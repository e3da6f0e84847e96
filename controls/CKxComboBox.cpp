/*
 * Builds the combo box's style sheet from separate fragments for the field, the arrow and the
 * pop-up list. Each setter formats its fragments at once and keeps them; composedStyleSheet joins
 * them and SetStyleToControl hands the result to Qt. The setters can run in any order, but a
 * change shows only after the next SetStyleToControl.
 */
#include "controls/CKxComboBox.h"

CKxComboBox::CKxComboBox(QWidget *parent)
    : QComboBox(parent)
{
}

void CKxComboBox::setBgImage(const QString &normal, const QString &hover, int fontSize)
{
    m_strBgImage = normal;
    // Assigned, not appended, so a repeated call starts over and drops the hover rules of the call
    // before. The two-argument arg() fills both places in one pass, so a "%2" inside the image
    // path stays as it is.
    m_strBgSheet = QStringLiteral("QComboBox {\tborder: 1px;\tborder-image: url(%1);\tpadding: 1px "
                                  "4px 1px 4px;\tfont-size:%2px;\t}")
                       .arg(normal, QString::number(fontSize));
    if (hover.isEmpty())
        return;
    m_strBgSheet += QStringLiteral("QComboBox:hover {\t\tborder-image: url(%1);\t\t}").arg(hover);
    m_strBgSheet += QStringLiteral("QComboBox:pressed {\t\tborder-image: url(%1);\t\t}").arg(hover);
    m_strBgSheet += QStringLiteral("QComboBox:on {\t\tborder-image: url(%1);\t\t}").arg(hover);
}

void CKxComboBox::setArrowImage(const QString &normal, const QString &pressed, const QString &on)
{
    m_strArrowImage = normal;
    m_strArrowPressedImage = pressed;
    m_strDropDownSheet
        = QStringLiteral("QComboBox::drop-down {    subcontrol-origin: padding;    "
                         "subcontrol-position: center  right;\tmargin: 2px 2px 2px 2px; width: "
                         "16px;height: 16px; \tborder-image: url(%1);\t}")
              .arg(normal);
    if (!pressed.isEmpty())
        m_strDropDownStateSheet
            = QStringLiteral("QComboBox::drop-down:pressed {\t\tborder-image: url(%1);\t\t}")
                  .arg(pressed);
    // Assigned over the pressed rule, not added to it, so with both images given only this one
    // reaches the sheet.
    if (!on.isEmpty())
        m_strDropDownStateSheet
            = QStringLiteral("QComboBox::drop-down:on {\t\tborder-image: url(%1);\t\t}").arg(on);
}

void CKxComboBox::setPopupBgImage(const QString &image, int fontSize)
{
    m_strPopupImage = image;
    m_strPopupSheet
        = QStringLiteral("QComboBox QAbstractItemView { border-image: "
                         "url(%1);border-width:2px;selection-background-color:rgba(0,147,240,255);"
                         "font-size:%2px;}")
              .arg(image, QString::number(fontSize));
    // Integer division rounds down: font size 12 gives items 20 pixels high, size 13 gives 260 /
    // 12 = 21.
    m_strPopupSheet += QStringLiteral("QComboBox QAbstractItemView::item {height:%1px;}")
                           .arg(QString::number(fontSize * 20 / 12));
}

void CKxComboBox::setPopupListItemPadding(int padding)
{
    m_strItemPaddingSheet = QStringLiteral("QComboBox QAbstractItemView::item {padding:%1px;}")
                                .arg(QString::number(padding));
}

QString CKxComboBox::composedStyleSheet() const
{
    // Empty fragments add nothing, so a plain join keeps only the ones that are set.
    return m_strBgSheet + m_strPopupSheet + m_strItemPaddingSheet + m_strDropDownSheet
        + m_strDropDownStateSheet;
}

void CKxComboBox::SetStyleToControl()
{
    setStyleSheet(composedStyleSheet());
}
