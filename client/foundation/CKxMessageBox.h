#pragma once

#include "foundation/CKxGeneralDialog.h"

#include <QString>

#include <functional>

class CKxLabel;
class CUIPushButton;
class QLabel;
class QTimer;

// The result codes of the message boxes: what their modal loop ends with.
enum KX_MESSAGEBOX_RESULT {
    KX_MESSAGEBOX_CLOSED = 0,
    KX_MESSAGEBOX_OK = 10,
    KX_MESSAGEBOX_YES = 10,
    KX_MESSAGEBOX_NO = 11,
    KX_MESSAGEBOX_CANCEL = 12,
};

// The button choice of a box: this bit gives Yes and No, else one OK button.
constexpr int KX_MESSAGEBOX_YESNO = 4;

// The client's skinned message box: a painted-frame dialog with an information icon, a
// word-wrapped text and an OK button, or Yes and No. OK and Yes end it with 10, No with 11,
// Cancel with 12, the close button and Escape with 0. GUI thread.
class CKxMessageBox : public CKxGeneralDialog
{
    Q_OBJECT
public:
    // buttons: KX_MESSAGEBOX_YESNO or not; noIcon non-zero: no icon; width and height are the
    // box's, already multiplied by the UI factor. An empty title shows the translation of
    // "IDS_SEND_NOFITY_DIALOG_TITLE".
    CKxMessageBox(const QString &title, const QString &text, QWidget *parent, int buttons,
        int noIcon, int width, int height, bool deleteOnClose);
    ~CKxMessageBox() override;

    virtual void OnOK();
    virtual void OnYes();
    virtual void OnNo();
    virtual void OnCancel();

    void OnSkinChanged() override;

    // Answers the box as its user would: 10 the first button (OK or Yes), 11 No, 12 Cancel,
    // 0 the close button. Other codes do nothing.
    void Answer(int code);

    QString GetTitleText() const { return m_strTitle; }
    QString GetText() const;
    bool HasYesNo() const { return m_pNoButton != nullptr; }
    bool IsButtonsHidden() const { return m_bButtonsHidden; }
    QLabel *GetIconLabel() const { return m_pIconLabel; }
    CKxLabel *GetTextLabel() const { return m_pTextLabel; }
    CUIPushButton *GetOkButton() const { return m_pOkButton; }
    CUIPushButton *GetNoButton() const { return m_pNoButton; }

    // Answers every box that shows from now on in place of its user, as long as it is
    // installed: called on the GUI thread once a box shows (inside its modal loop for a modal
    // one), it returns the code to answer with (see Answer) or -1 to leave the box open. An
    // empty function removes it. Returns the one it replaces. Tests answer modal boxes so.
    using Answerer = std::function<int(CKxMessageBox *box)>;
    static Answerer SetAnswerer(Answerer answerer);

public slots:
    void OnButtonOK();
    void OnButtonYes();
    void OnButtonNo();
    void OnButtonCancel();

protected:
    void showEvent(QShowEvent *event) override;

    QLabel *m_pIconLabel = nullptr;
    CKxLabel *m_pTextLabel = nullptr;
    CUIPushButton *m_pOkButton = nullptr;
    CUIPushButton *m_pNoButton = nullptr;
    bool m_bButtonsHidden = false;

private:
    QString m_strTitle;
};

// The message box with signals for its buttons, a notice mode (a frameless box at the corner of
// the work area that hides itself after 2000 ms) and the answer to a group invitation or join
// request: Yes or OK accepts, No or Cancel refuses, through the team handler; the close button
// and Escape send nothing.
class CKxMessageBoxEx : public CKxMessageBox
{
    Q_OBJECT
public:
    CKxMessageBoxEx(const QString &title, const QString &text, QWidget *parent, int buttons,
        int noIcon, int width, int height, bool deleteOnClose);
    ~CKxMessageBoxEx() override;

    // kind 0: an invitation of the signed-in user into the group; non-zero: the requester's
    // application to join it.
    void SetGroupRequest(const QString &groupId, int kind, const QString &requesterId);
    // On: a frameless tool-tip window without parent and without buttons; off: buttons shown.
    void SetAutoHide(bool on);
    // Shows the box (not modal); a notice goes to the corner of the work area and its hide
    // timer starts again.
    void ShowBox();

    void OnOK() override;
    void OnYes() override;
    void OnNo() override;
    void OnCancel() override;

    QString GetGroupId() const { return m_strGroupId; }
    QString GetRequesterId() const { return m_strRequesterId; }
    int GetRequestKind() const { return m_nRequestKind; }
    bool IsHideTimerRunning() const { return m_pHideTimer != nullptr; }

    // How long a notice stays (2000 ms); tests shorten it.
    static void SetNoticeInterval(int ms);
    static int NoticeInterval();

signals:
    void OnOKButton();
    void OnYesButton();
    void OnNoButton();
    void OnCancelButton();

public slots:
    void slot_HideWindow();

private:
    void answerGroup(bool accept);

    QString m_strGroupId;
    QString m_strRequesterId;
    QTimer *m_pHideTimer = nullptr;
    int32_t m_nRequestKind = 0;
};

// Shows a box modally and returns its result; 0 at once, without a box, while another box of
// this function is open. Registered with the main window's first dialog registry while it runs,
// so that closing the registry's dialogs (sign-out) also ends it.
int ShowMessageBox(const QString &title, const QString &text, QWidget *parent, int buttons,
    int noIcon, int width, int height);
// Whether a box of ShowMessageBox is open.
bool IsMessageBoxShowing();

// Moves a window to the middle of the desktop's work area.
void CenterInWorkArea(QWidget *widget);
