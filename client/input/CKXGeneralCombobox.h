#pragma once

#include <QComboBox>
#include <QFontComboBox>
#include <QString>

// The styled combo boxes of the text format toolbar (the screen capture's text toolbar uses the
// plain one too): a plain list as their pop-up, at most ten rows, and one common style with the
// skin's drop-down arrow. Sizes follow the UI factor.
class CKXGeneralCombobox : public QComboBox
{
    Q_OBJECT
public:
    explicit CKXGeneralCombobox(QWidget *parent = nullptr);

    // The common style sheet of both boxes.
    static QString commonStyleSheet();
};

class CKXGeneralFontComboBox : public QFontComboBox
{
    Q_OBJECT
public:
    explicit CKXGeneralFontComboBox(QWidget *parent = nullptr);
};
