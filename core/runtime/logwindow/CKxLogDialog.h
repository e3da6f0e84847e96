#pragma once

#include "runtime/KxCore2Global.h"

#include <QDialog>

#include <functional>

class QPushButton;
class QTextEdit;

// The log window: "Save", "Clear" and "UpdateDb" above the text of the diagnostic channel.
// Closing it switches logging off.
class KXCORE2_EXPORT CKxLogDialog : public QDialog
{
    Q_OBJECT

public:
    explicit CKxLogDialog(QWidget *parent = nullptr);
    ~CKxLogDialog() override;

    // Appends a plain-text paragraph (never read as HTML). GUI thread only.
    void appendParagraph(const QString &text);
    QTextEdit *textEdit() const { return m_pTextEdit; }
    QPushButton *saveButton() const { return m_pSaveButton; }
    QPushButton *clearButton() const { return m_pClearButton; }
    QPushButton *updateDbButton() const { return m_pUpdateDbButton; }

    // The repair of future message time stamps behind "UpdateDb", installed by the model hub:
    // returns -1 when no user is signed in, 0 when the repair failed, 1 when it was done.
    // Without an action the button does nothing.
    using UpdateDbAction = std::function<int()>;
    static void setUpdateDbAction(UpdateDbAction action);
    // Asks for the file that "Save" appends to; empty means cancelled. Defaults to the save
    // dialog "Save Log"; tests replace it.
    using SaveFileChooser = std::function<QString(QWidget *parent)>;
    static void setSaveFileChooser(SaveFileChooser chooser);

public slots:
    void OnSaveClicked();
    void OnClearClicked();
    void OnUpdateDBClicked();
    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QPushButton *m_pSaveButton = nullptr;
    QPushButton *m_pClearButton = nullptr;
    QPushButton *m_pUpdateDbButton = nullptr;
    QTextEdit *m_pTextEdit = nullptr;
};
