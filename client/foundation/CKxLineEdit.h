#pragma once

#include "foundation/EditMenu.h"

#include <QLineEdit>

class CKxMenu;

// Whether the keyboard input goes through an input method that composes text; false when that
// cannot be told.
bool IsImeKeyboardLayout();

// The client's one-line text field: the shared context menu, only plain text pasted (Ctrl+V of
// a picture does nothing), signals for focus and keys, and optionally no input method while it
// has the focus. GUI thread.
class CKxLineEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit CKxLineEdit(QWidget *parent = nullptr);
    ~CKxLineEdit() override;

    void setReadOnly(bool readOnly);
    bool isReadOnly() const { return m_bReadOnly; }
    bool isMenuVisible() const;
    // Off: the input method is switched off while the field has the focus (account and
    // password fields).
    void setImeEnabled(bool enabled) { m_bImeEnabled = enabled; }
    bool isImeEnabled() const { return m_bImeEnabled; }

    CKxMenu *contextMenu() const { return m_pMenu; }
    QAction *cutAction() const { return m_pCutAction; }
    QAction *copyAction() const { return m_pCopyAction; }
    QAction *pasteAction() const { return m_pPasteAction; }
    QAction *selectAllAction() const { return m_pSelectAllAction; }

signals:
    void focus_out();
    void focus_in();
    void key_press(int key);

public slots:
    void SLOT_CutAction();
    void SLOT_CopyAction();
    void SLOT_PasteAction();
    void SLOT_SelectAllAction();
    void SLOT_SelectChanged();
    void SLOT_PasteFromClipboard();

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

    CKxMenu *m_pMenu = nullptr;
    QAction *m_pCutAction = nullptr;
    QAction *m_pCopyAction = nullptr;
    QAction *m_pPasteAction = nullptr;
    QAction *m_pSelectAllAction = nullptr;
    bool m_bReadOnly = false;
    bool m_bImeEnabled = true;
    // While the input method is off: whether the field took input-method events before.
    bool m_bSavedImeState = false;
};
