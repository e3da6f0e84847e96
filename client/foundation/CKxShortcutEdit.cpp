/*
 * Turns a key press into the text of a key combination instead of typing it. The event filter
 * consumes every key press it handles, so the line edit's own editing keys, Backspace for example,
 * are captured as well; other events go to the base class.
 */
#include "foundation/CKxShortcutEdit.h"

#include "foundation/CSkinStyle.h"
#include "foundation/ClientServices.h"

#include <QKeyEvent>
#include <QKeySequence>

CKxShortcutEdit::CKxShortcutEdit(QWidget *parent)
    : CKxLineEdit(parent)
{
    // Not scaled: the settings page lays it out in these pixels.
    setFixedSize(160, 24);
    // Font size and family are read once, here; a later change of either does not reach the field.
    const CSkinStyle *style = KxClient::skinStyle();
    setStyleSheet(QStringLiteral("QLineEdit {background:rgb(255, 255, 255); border-width: 1px; "
                                 "border-style: solid; border-radius: 0px; border-color: rgb(167, "
                                 "179, 195); font-size:%1px; font-family:%2;}")
                      .arg(QString::number(style->getFontSize()), style->getFontName()));
}

CKxShortcutEdit::~CKxShortcutEdit() = default;

bool CKxShortcutEdit::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return CKxLineEdit::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    switch (key->key()) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_unknown:
    // No usable key: swallowed, and the text stays as it was.
    case 0:
        return true;
    default:
        break;
    }
    // Drops the other modifiers, such as the keypad flag, which would otherwise become part of the
    // text.
    const Qt::KeyboardModifiers held
        = key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    setText(QKeySequence(int(held) | key->key()).toString(QKeySequence::PortableText));
    return true;
}
