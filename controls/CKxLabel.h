#pragma once

#include "controls/KxControlsGlobal.h"

#include <QLabel>

// A label with a translucent background whose text colour and size come from a style sheet.
class KXCONTROLS_EXPORT CKxLabel : public QLabel
{
    Q_OBJECT
public:
    explicit CKxLabel(QWidget *parent = nullptr);
    explicit CKxLabel(const QString &text, QWidget *parent = nullptr);

    // Stores the text style with the library's font; SetStyleToControl applies it.
    void SetTextColorAndSize(const QString &color, int size, bool bold);
    void SetStyleToControl();
    const QString &storedStyleSheet() const { return m_strStyleSheet; }

protected:
    bool event(QEvent *event) override;

private:
    QString m_strStyleSheet;
};
