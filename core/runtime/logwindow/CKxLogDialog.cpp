/*
 * Builds a window that collects log text and can save it, clear it or run a repair supplied from
 * outside. The repair and the file chooser are function-local statics shared by all instances, so
 * they can be installed before a window exists. Closing the window and pressing Escape both switch
 * logging off through CKxLogUtil, as does destroying the dialog registered there.
 */
#include "runtime/logwindow/CKxLogDialog.h"

#include "runtime/logwindow/CKxLogUtil.h"

#include <QCloseEvent>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

CKxLogDialog::UpdateDbAction &updateDbAction()
{
    static CKxLogDialog::UpdateDbAction action;
    return action;
}

QString chooseWithDialog(QWidget *parent)
{
    return QFileDialog::getSaveFileName(parent, QStringLiteral("Save Log"),
                                        QStringLiteral("./KXLog.log"),
                                        QStringLiteral("Log (*.Log)"));
}

CKxLogDialog::SaveFileChooser &saveFileChooser()
{
    static CKxLogDialog::SaveFileChooser chooser = chooseWithDialog;
    return chooser;
}

} // namespace

CKxLogDialog::CKxLogDialog(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("VeklaConnect Logs"));
    auto *layout = new QVBoxLayout(this);
    auto *buttons = new QHBoxLayout;
    m_pSaveButton = new QPushButton(QStringLiteral("Save"), this);
    m_pClearButton = new QPushButton(QStringLiteral("Clear"), this);
    m_pUpdateDbButton = new QPushButton(QStringLiteral("UpdateDb"), this);
    buttons->addWidget(m_pSaveButton);
    buttons->addWidget(m_pClearButton);
    buttons->addWidget(m_pUpdateDbButton);
    layout->addLayout(buttons);
    m_pTextEdit = new QTextEdit(this);
    layout->addWidget(m_pTextEdit, 1);

    connect(m_pSaveButton, &QPushButton::clicked, this, &CKxLogDialog::OnSaveClicked);
    connect(m_pClearButton, &QPushButton::clicked, this, &CKxLogDialog::OnClearClicked);
    connect(m_pUpdateDbButton, &QPushButton::clicked, this, &CKxLogDialog::OnUpdateDBClicked);
}

CKxLogDialog::~CKxLogDialog()
{
    // Deleted with its parent rather than through DestroyLogDialog: leave no dangling window.
    if (CKxLogUtil::m_pLogDialog == this) {
        CKxLogUtil::SwitchLog(false);
        CKxLogUtil::m_pLogDialog = nullptr;
    }
}

void CKxLogDialog::appendParagraph(const QString &text)
{
    // Messages carry network text; insert it as plain text so that nothing is read as HTML.
    QTextCursor cursor(m_pTextEdit->document());
    // A cursor of its own leaves the user's selection and caret in the widget alone.
    cursor.movePosition(QTextCursor::End);
    // An empty document already has one block; inserting another would leave a blank first line.
    if (!m_pTextEdit->document()->isEmpty())
        cursor.insertBlock();
    cursor.insertText(text);
}

void CKxLogDialog::setUpdateDbAction(UpdateDbAction action)
{
    updateDbAction() = std::move(action);
}

void CKxLogDialog::setSaveFileChooser(SaveFileChooser chooser)
{
    // An empty chooser restores the default dialog, so OnSaveClicked() can call the stored one
    // without a check.
    saveFileChooser() = chooser ? std::move(chooser) : SaveFileChooser(chooseWithDialog);
}

void CKxLogDialog::OnSaveClicked()
{
    const QString path = saveFileChooser()(this);
    if (path.isEmpty())
        return;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    // The whole text is appended at each save, so saving twice stores it twice; the newline keeps
    // the two apart.
    file.write((m_pTextEdit->toPlainText() + QLatin1Char('\n')).toLocal8Bit());
    file.flush();
    file.close();
}

void CKxLogDialog::OnClearClicked()
{
    m_pTextEdit->clear();
}

void CKxLogDialog::OnUpdateDBClicked()
{
    const UpdateDbAction &action = updateDbAction();
    if (!action)
        return;
    const int result = action();
    // A negative result ends without a message; 0 reports failure and a positive one success.
    if (result < 0)
        return;
    const QString text = result > 0 ? tr("update finished!") : tr("update failed!");
    // On the heap because open() returns at once; the box deletes itself when closed.
    auto *box = new QMessageBox(QMessageBox::Information, QStringLiteral("Information"), text,
                                QMessageBox::Ok, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

void CKxLogDialog::closeEvent(QCloseEvent *event)
{
    CKxLogUtil::SwitchLog(false);
    // For a visible dialog the base class calls reject(), so one close runs SwitchLog(false)
    // twice; it has to tolerate repetition.
    QDialog::closeEvent(event);
}

void CKxLogDialog::reject()
{
    // Escape hides the window without a close event; it must switch logging off too.
    CKxLogUtil::SwitchLog(false);
    QDialog::reject();
}
