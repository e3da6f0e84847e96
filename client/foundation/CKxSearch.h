#pragma once

#include "controls/CKxButton.h"
#include "foundation/CKxLineEdit.h"

#include <QSize>

class CKxPushButton;
class QHBoxLayout;

// A text field with a button at its right end (the account, search and name inputs): the
// button takes no focus and the typed text never runs under it.
class CKxSearch : public CKxLineEdit
{
    Q_OBJECT
public:
    explicit CKxSearch(QWidget *parent = nullptr);
    ~CKxSearch() override;

    void SetButtonImage(VL_BTN_STATE state, const QString &image, int borderWidth);
    void ApplyButtonStyle();
    void SetButtonRightMargin(int margin);
    // The button's fixed size; the text keeps clear of it.
    void SetButtonSize(const QSize &size);
    void SetEditHeight(int height);

    CKxPushButton *button() const { return m_pButton; }

protected:
    QHBoxLayout *m_pLayout = nullptr;
    CKxPushButton *m_pButton = nullptr;
};
