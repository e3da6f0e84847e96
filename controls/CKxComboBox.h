#pragma once

#include "controls/KxControlsGlobal.h"

#include <QComboBox>

// A combo box whose field, drop-down arrow and pop-up list are skinned with images.
class KXCONTROLS_EXPORT CKxComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit CKxComboBox(QWidget *parent = nullptr);

    // hover, when not empty, is also the field's look while pressed and open.
    void setBgImage(const QString &normal, const QString &hover, int fontSize);
    // The arrow keeps one state look: the open one when on is given, else the pressed one.
    void setArrowImage(const QString &normal, const QString &pressed, const QString &on);
    // The list's items get fontSize * 20 / 12 pixels of height.
    void setPopupBgImage(const QString &image, int fontSize);
    void setPopupListItemPadding(int padding);
    void SetStyleToControl();
    // The sheet SetStyleToControl applies.
    QString composedStyleSheet() const;

private:
    QString m_strBgImage;
    QString m_strArrowImage;
    QString m_strArrowPressedImage;
    QString m_strPopupImage;
    QString m_strItemPaddingSheet;
    QString m_strBgSheet;
    QString m_strDropDownSheet;
    QString m_strDropDownStateSheet;
    QString m_strPopupSheet;
};
