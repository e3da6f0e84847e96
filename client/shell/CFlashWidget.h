#pragma once

#include "foundation/CKxStickyDialog.h"

// The login screen's middle layer: a frameless, empty panel between the login form and the
// login dialog, which it keeps glued to itself.
class CFlashWidget : public CKxStickyDialog
{
    Q_OBJECT
public:
    CFlashWidget(QWidget *parent, const QString &moviePath);
    ~CFlashWidget() override;

    // The next layer; owned from then on.
    void setCompanion(CKxStickyDialog *companion);
    QString moviePath() const { return m_strMoviePath; }

private:
    QString m_strMoviePath;
};
