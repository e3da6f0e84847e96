#pragma once

#include <QString>
#include <QWidget>

class CKxLineEdit;
class CKxPushButton;

// A one-line text shown as a flat button that turns into an edit field when clicked. Kind 0 is
// the signed-in user's signature in the main window: a confirmed text is uploaded as the
// signature. Kind 1 is a group's or discussion's line in a chat window, read by its owner
// through currentFocus and the text, never uploaded. Enter and leaving the field both confirm;
// each edit confirms once. GUI thread.
class CKxSignEdit : public QWidget
{
    Q_OBJECT
public:
    CKxSignEdit(QWidget *parent, int kind);
    ~CKxSignEdit() override;

    // Stores the text and shows it elided to the width; a blank text shows the kind's prompt.
    void SetSignText(const QString &text);
    void ApplySkinColors();
    bool IsEditMenuVisible() const;

    // The longest signature that is uploaded without a warning.
    static constexpr int MaxSignLength = 30;

    QString signText() const { return m_strText; }
    int kind() const { return m_nKind; }
    int fontSize() const { return m_nFontSize; }
    bool isEditing() const { return m_bEditing; }
    CKxPushButton *button() const { return m_pButton; }
    CKxLineEdit *edit() const { return m_pEdit; }

signals:
    void currentFocus(bool focus);

public slots:
    void EditEnter();
    void EditCancel();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void startEditing();
    void confirm();
    // The font size of the texts: one less on Windows 7 and later outside kind 1.
    int textFontSize() const;

    int m_nKind;
    QString m_strText;
    int m_nFontSize;
    bool m_bRightClicked = false;
    // Between the start of an edit and its confirmation.
    bool m_bEditing = false;
    CKxPushButton *m_pButton = nullptr;
    CKxLineEdit *m_pEdit = nullptr;
};
