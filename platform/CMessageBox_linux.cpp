/*
 * Shows a modal QMessageBox and reports the chosen button as one of the interface's ids. show()
 * decodes the icon and the button set from the style bits, runs a CopyableBox and maps the answer
 * back. CopyableBox adds the copy key, for which it passes its title, text and button labels
 * through copiedText().
 */
#include "platform/CMessageBox.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QStringList>

IMessageBox::~IMessageBox() = default;

namespace {

class CopyableBox : public QMessageBox
{
public:
    using QMessageBox::QMessageBox;

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->matches(QKeySequence::Copy)) {
            QStringList buttonTexts;
            // The ampersand marks the shortcut letter and is not shown: "&Yes" is copied as "Yes".
            for (QAbstractButton *button : buttons())
                buttonTexts.append(button->text().remove(QLatin1Char('&')));
            QGuiApplication::clipboard()->setText(
                CMessageBox::copiedText(windowTitle(), text(), buttonTexts));
            event->accept();
            return;
        }
        QMessageBox::keyPressEvent(event);
    }
};

} // namespace

// Each label is followed by three spaces, so Yes and No give "Yes   No   ". A rule stands before
// the title and after each part.
QString CMessageBox::copiedText(
    const QString &title, const QString &text, const QStringList &buttons)
{
    const QString rule = QStringLiteral("---------------------------\n");
    QString line;
    for (const QString &button : buttons)
        line += button + QStringLiteral("   ");
    return rule + title + QLatin1Char('\n') + rule + text + QLatin1Char('\n') + rule + line
        + QLatin1Char('\n') + rule;
}

int CMessageBox::show(
    QWidget *parent, const QString &text, const QString &title, unsigned int style)
{
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // The masked bits hold one value, not separate flags, so they are compared as a whole; an
    // unknown value means no icon.
    switch (style & IconMask) {
    case IconError:
        icon = QMessageBox::Critical;
        break;
    case IconQuestion:
        icon = QMessageBox::Question;
        break;
    case IconWarning:
        icon = QMessageBox::Warning;
        break;
    case IconInformation:
        icon = QMessageBox::Information;
        break;
    default:
        break;
    }
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    // The answer for a box dismissed without choosing a button; it changes with the button set
    // below, and an unknown set keeps the single Ok.
    QMessageBox::StandardButton escape = QMessageBox::Ok;
    switch (style & ButtonMask) {
    case OkCancel:
        buttons = QMessageBox::Ok | QMessageBox::Cancel;
        escape = QMessageBox::Cancel;
        break;
    case YesNo:
        buttons = QMessageBox::Yes | QMessageBox::No;
        escape = QMessageBox::No;
        break;
    default:
        break;
    }
    CopyableBox box(icon, title, text, buttons, parent);
    // Escape and closing the window then count as this button.
    box.setEscapeButton(escape);
    box.setTextInteractionFlags(Qt::TextSelectableByMouse);
    box.exec();
    switch (box.standardButton(box.clickedButton())) {
    case QMessageBox::Ok:
        return IdOk;
    case QMessageBox::Cancel:
        return IdCancel;
    case QMessageBox::Yes:
        return IdYes;
    case QMessageBox::No:
        return IdNo;
    default:
        break;
    }
    // Reached when the box reports none of the four known buttons; the caller still gets an id
    // that belongs to the button set shown.
    switch (escape) {
    case QMessageBox::Cancel:
        return IdCancel;
    case QMessageBox::No:
        return IdNo;
    default:
        return IdOk;
    }
}
