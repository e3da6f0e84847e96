#pragma once

#include "foundation/CKxGeneralDialog.h"

#include <QRect>

// A window that keeps a companion window glued to itself (the login screen's two layers): the
// companion follows every move, resize, show and hide, and is closed and deleted with it. Alt+F4
// does not close a sticky dialog, and neither does Escape.
class CKxStickyDialog : public CKxGeneralDialog
{
    Q_OBJECT
public:
    CKxStickyDialog(int buttons, QWidget *parent, int width, int height, const QString &background);
    ~CKxStickyDialog() override;

    // Where the companion goes, on the screen: the companion's own placement rectangle when it
    // has a valid one, else this window's whole client area.
    virtual QRect GetCompanionRect();

    CKxStickyDialog *companion() const { return m_pCompanion; }

    // Ending the dialog (its close button rejects it) ends the companion as well.
    void done(int result) override;
    bool isAltDown() const { return m_bAltDown; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void changeEvent(QEvent *event) override;

    // Set by the subclass; owned from then on.
    CKxStickyDialog *m_pCompanion = nullptr;
    // Where this window sits as another's companion, in that window's client coordinates;
    // empty: all of it.
    QRect m_companionRect;
    bool m_bAltDown = false;

private:
    void placeCompanion();
    void releaseCompanion();
};
