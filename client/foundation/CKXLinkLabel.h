#pragma once

#include "foundation/CKxLineEdit.h"

// A read-only line that acts as a link: a plain click inside its text reports the text as the
// URL; the cursor shows the hand over it.
class CKXLinkLabel : public CKxLineEdit
{
    Q_OBJECT
public:
    explicit CKXLinkLabel(QWidget *parent = nullptr);
    ~CKXLinkLabel() override;

signals:
    void anchorClicked(const QString &url);
    void enter();
    void leave();

protected:
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
};
