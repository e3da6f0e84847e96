/*
 * Keeps a multi-line edit to plain text and gives it a context menu. Menu, keyboard and drop each
 * have their own way in, but all end in insertPlainText, which takes no formatting along. The
 * menu's actions are kept up to date in two places: Cut and Copy follow the selection, and Paste
 * is decided when the menu opens.
 */
#include "foundation/CKxTextEdit.h"

#include "controls/CKxMenu.h"
#include "foundation/CSkinStyle.h"
#include "foundation/ClientServices.h"
#include "foundation/EditMenu.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>

CKxTextEdit::CKxTextEdit(QWidget *parent)
    : QTextEdit(parent)
{
    const EditMenu menu = EditMenu::create(this);
    m_pMenu = menu.menu;
    m_pCutAction = menu.cut;
    m_pCopyAction = menu.copy;
    m_pPasteAction = menu.paste;
    m_pSelectAllAction = menu.selectAll;
    menu.connectTo(this);
    connect(this, &QTextEdit::copyAvailable, this, &CKxTextEdit::SLOT_SelectChanged);
    // copyAvailable reports only changes, so the state without a selection is set by hand.
    SLOT_SelectChanged(false);
    QFont font = this->font();
    font.setFamily(KxClient::skinStyle()->getFontName());
    setFont(font);
    installEventFilter(this);
}

CKxTextEdit::~CKxTextEdit()
{
    delete m_pMenu;
    m_pMenu = nullptr;
}

bool CKxTextEdit::isMenuVisible() const
{
    return m_pMenu && m_pMenu->isVisible();
}

void CKxTextEdit::SLOT_CutAction()
{
    cut();
}

void CKxTextEdit::SLOT_CopyAction()
{
    copy();
}

void CKxTextEdit::SLOT_PasteAction()
{
    SLOT_PasteFromClipboard();
}

void CKxTextEdit::SLOT_SelectAllAction()
{
    selectAll();
}

void CKxTextEdit::SLOT_SelectChanged(bool selected)
{
    m_pCopyAction->setEnabled(selected);
    // When read-only, Cut is left alone here; contextMenuEvent disables it before the menu shows.
    if (!isReadOnly())
        m_pCutAction->setEnabled(selected);
}

void CKxTextEdit::SLOT_PasteFromClipboard()
{
    // The read-only check is needed because insertPlainText also changes a read-only edit when
    // called from code.
    if (!isReadOnly() && EditMenu::clipboardHasText())
        insertPlainText(QGuiApplication::clipboard()->text());
}

void CKxTextEdit::contextMenuEvent(QContextMenuEvent *event)
{
    event->accept();
    if (isReadOnly()) {
        m_pCutAction->setEnabled(false);
        m_pPasteAction->setEnabled(false);
    } else {
        // Asked at each opening, since the clipboard can change at any time.
        m_pPasteAction->setEnabled(EditMenu::clipboardHasText());
    }
    EditMenu { m_pMenu, m_pCutAction, m_pCopyAction, m_pPasteAction, m_pSelectAllAction }
        .showAtCursor();
}

bool CKxTextEdit::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->matches(QKeySequence::Paste)) {
        // Runs before QTextEdit sees the shortcut; returning true keeps it from pasting a second
        // time.
        SLOT_PasteFromClipboard();
        return true;
    }
    return QTextEdit::eventFilter(watched, event);
}

void CKxTextEdit::focusOutEvent(QFocusEvent *event)
{
    QTextEdit::focusOutEvent(event);
    emit focus_out(this);
}

// Qt asks this for drops and its own pastes: data without a text form, such as a bare image, is
// refused.
bool CKxTextEdit::canInsertFromMimeData(const QMimeData *source) const
{
    return source && source->hasText();
}

void CKxTextEdit::insertFromMimeData(const QMimeData *source)
{
    // Of data with both HTML and text, only the text is taken.
    if (source && source->hasText())
        insertPlainText(source->text());
}
