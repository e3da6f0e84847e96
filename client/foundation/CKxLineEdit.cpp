/*
 * Implements a text field whose menu and Ctrl+V share one text-only paste path. The constructor
 * keeps the actions of the shared edit menu, and selection, read-only state and clipboard decide
 * which are enabled. The field is its own event filter, so it takes the paste key before normal
 * key handling. The two focus handlers work as a pair: one saves and clears the input-method
 * attribute, the other restores it.
 */
#include "foundation/CKxLineEdit.h"

#include "controls/CKxMenu.h"
#include "platform/KxPlatform.h"

#include <QAction>
#include <QGuiApplication>
#include <QInputMethod>
#include <QKeyEvent>

bool IsImeKeyboardLayout()
{
    return KxPlatform::windowFacility()->isImeKeyboardLayout();
}

CKxLineEdit::CKxLineEdit(QWidget *parent)
    : QLineEdit(parent)
{
    const EditMenu menu = EditMenu::create(this);
    m_pMenu = menu.menu;
    m_pCutAction = menu.cut;
    m_pCopyAction = menu.copy;
    m_pPasteAction = menu.paste;
    m_pSelectAllAction = menu.selectAll;
    menu.connectTo(this);
    connect(this, &QLineEdit::selectionChanged, this, &CKxLineEdit::SLOT_SelectChanged);
    // Sets the first state of Cut and Copy; the action pointers must be stored by now.
    SLOT_SelectChanged();
    installEventFilter(this);
}

CKxLineEdit::~CKxLineEdit() = default;

// Call this on the CKxLineEdit type: the base function is not virtual and would leave m_bReadOnly
// and the Cut action behind.
void CKxLineEdit::setReadOnly(bool readOnly)
{
    m_bReadOnly = readOnly;
    QLineEdit::setReadOnly(readOnly);
    SLOT_SelectChanged();
}

bool CKxLineEdit::isMenuVisible() const
{
    return m_pMenu && m_pMenu->isVisible();
}

void CKxLineEdit::SLOT_CutAction()
{
    cut();
}

void CKxLineEdit::SLOT_CopyAction()
{
    copy();
}

void CKxLineEdit::SLOT_PasteAction()
{
    SLOT_PasteFromClipboard();
}

void CKxLineEdit::SLOT_SelectAllAction()
{
    selectAll();
}

void CKxLineEdit::SLOT_SelectChanged()
{
    const bool selected = hasSelectedText();
    m_pCopyAction->setEnabled(selected);
    m_pCutAction->setEnabled(selected && !m_bReadOnly);
}

void CKxLineEdit::SLOT_PasteFromClipboard()
{
    // Checked again here because the clipboard can change while the menu is open, and Ctrl+V does
    // not pass through the menu at all.
    if (!m_bReadOnly && EditMenu::clipboardHasText())
        paste();
}

void CKxLineEdit::contextMenuEvent(QContextMenuEvent *event)
{
    event->accept();
    m_pPasteAction->setEnabled(!m_bReadOnly && EditMenu::clipboardHasText());
    EditMenu { m_pMenu, m_pCutAction, m_pCopyAction, m_pPasteAction, m_pSelectAllAction }
        .showAtCursor();
}

bool CKxLineEdit::eventFilter(QObject *watched, QEvent *event)
{
    // A paste key ends here, so it emits no key_press.
    if (event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->matches(QKeySequence::Paste)) {
        // Only text: a picture or files on the clipboard never reach the field.
        SLOT_PasteFromClipboard();
        return true;
    }
    return QLineEdit::eventFilter(watched, event);
}

void CKxLineEdit::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    emit focus_in();
    // m_bImeEnabled must be the same at focus-in and focus-out for the saved attribute to match;
    // change it while the field has no focus.
    if (!m_bImeEnabled) {
        m_bSavedImeState = testAttribute(Qt::WA_InputMethodEnabled);
        setAttribute(Qt::WA_InputMethodEnabled, false);
        QGuiApplication::inputMethod()->update(Qt::ImEnabled);
    }
}

void CKxLineEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    emit focus_out();
    if (!m_bImeEnabled) {
        setAttribute(Qt::WA_InputMethodEnabled, m_bSavedImeState);
        QGuiApplication::inputMethod()->update(Qt::ImEnabled);
    }
}

// An event with both strings empty still reaches the base class, which lets a composition be
// cleared.
void CKxLineEdit::inputMethodEvent(QInputMethodEvent *event)
{
    // The field shows no inline composition of an input method, only what it commits.
    if (!event->preeditString().isEmpty() && event->commitString().isEmpty()
        && IsImeKeyboardLayout()) {
        event->ignore();
        return;
    }
    QLineEdit::inputMethodEvent(event);
}

void CKxLineEdit::keyPressEvent(QKeyEvent *event)
{
    // Emitted before the base class handles the key, so listeners still see the old text.
    emit key_press(event->key());
    QLineEdit::keyPressEvent(event);
}
