/*
 * Declares a multi-line edit whose context menu actions are members, so that slots can enable or
 * disable them one by one. The SLOT_ methods do the editing, and the protected overrides lead
 * keyboard, menu and drop input to plain-text insertion.
 */
#pragma once

#include <QTextEdit>

class CKxMenu;
class QAction;

// The multi-line counterpart of CKxLineEdit: the shared context menu, and only plain text is
// ever pasted or dropped in.
class CKxTextEdit : public QTextEdit
{
    Q_OBJECT
public:
    explicit CKxTextEdit(QWidget *parent = nullptr);
    ~CKxTextEdit() override;

    bool isMenuVisible() const;
    CKxMenu *contextMenu() const { return m_pMenu; }
    QAction *cutAction() const { return m_pCutAction; }
    QAction *copyAction() const { return m_pCopyAction; }
    QAction *pasteAction() const { return m_pPasteAction; }
    QAction *selectAllAction() const { return m_pSelectAllAction; }

signals:
    // Emitted after the base class has handled the loss of focus.
    void focus_out(CKxTextEdit *pEdit);

public slots:
    void SLOT_CutAction();
    void SLOT_CopyAction();
    void SLOT_PasteAction();
    void SLOT_SelectAllAction();
    // Connected to copyAvailable; the constructor also calls it once with false.
    void SLOT_SelectChanged(bool selected);
    void SLOT_PasteFromClipboard();

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void insertFromMimeData(const QMimeData *source) override;

private:
    // Deleted by the destructor; the actions below come from the same EditMenu.
    CKxMenu *m_pMenu = nullptr;
    QAction *m_pCutAction = nullptr;
    QAction *m_pCopyAction = nullptr;
    QAction *m_pPasteAction = nullptr;
    QAction *m_pSelectAllAction = nullptr;
};
