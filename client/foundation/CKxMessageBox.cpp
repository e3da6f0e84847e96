/*
 * Builds message boxes with one button or a Yes/No pair, and turns clicks, shortcuts and
 * programmed answers into result codes. ShowMessageBox runs one box at a time in a nested event
 * loop and returns its code. The extended box can also send the answer to a group request before
 * it closes, or act as a notice without buttons that hides itself after an interval. For such a
 * notice, call SetAutoHide before ShowBox, which starts the timer and places the window.
 */
#include "foundation/CKxMessageBox.h"

#include "controls/CKXFrame.h"
#include "controls/CKxLabel.h"
#include "foundation/CDialogManager.h"
#include "foundation/CImageCache.h"
#include "foundation/CSkinStyle.h"
#include "foundation/CUIPushButton.h"
#include "foundation/ClientServices.h"
#include "foundation/FoundationLog.h"
#include "foundation/Localizer.h"
#include "foundation/MainWindowLink.h"
#include "runtime/registry/CIMBussHandlers.h"
#include "session/group/CIMGroupHandler.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QShortcut>
#include <QTimer>

#include <atomic>

namespace {

CKxMessageBox::Answerer g_answerer;
bool g_boxShowing = false;
// Atomic, so the interval can be set from another thread than the one that shows the notice.
std::atomic<int> g_noticeInterval { 2000 };

// The primary screen's area without task bars and the like; an empty rectangle when there is no
// screen.
QRect workArea()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

} // namespace

CKxMessageBox::CKxMessageBox(const QString &title, const QString &text, QWidget *parent,
    int buttons, int noIcon, int width, int height, bool deleteOnClose)
    : CKxGeneralDialog(KX_SYSTEM_BUTTON_CLOSE, parent, width, height, QString(), true,
        KxClient::scaled(30), KxClient::scaled(35), 0, true)
{
    using KxClient::scaled;
    if (deleteOnClose)
        setAttribute(Qt::WA_DeleteOnClose);
    SetMovable(true);

    m_strTitle = title.isEmpty()
        ? Localizer::GetInstance()->Translate(QStringLiteral("IDS_SEND_NOFITY_DIALOG_TITLE"))
        : title;
    SetTitle(m_strTitle);
    setWindowTitle(m_strTitle);

    const int w = width;
    const int h = height;
    const int footer = scaled(35);
    // Without the icon the text keeps its left edge, so both kinds of box line up.
    if (noIcon == 0) {
        m_pIconLabel = new QLabel(m_pContentFrame);
        m_pIconLabel->setStyleSheet(
            QStringLiteral("border-width: 0px; background-color: transparent;border-image: none;"));
        const QImage *icon = KxClient::imageCache()->getImage(CImageCache::MessageBoxIcon);
        const int side = scaled(40);
        m_pIconLabel->setGeometry(scaled(30), (h - footer - scaled(80)) / 2, side, side);
        if (icon)
            m_pIconLabel->setPixmap(QPixmap::fromImage(
                icon->scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    }

    m_pTextLabel = new CKxLabel(m_pContentFrame);
    m_pTextLabel->setStyleSheet(
        QStringLiteral("border-width: 0px; background-color: transparent;border-image: none; "
                       "color:black; /*font: bold;*/ font-size: %1px")
            .arg(KxClient::skinStyle()->getFontSize()));
    m_pTextLabel->setWordWrap(true);
    m_pTextLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_pTextLabel->setText(text);
    // These are inclusive corners, hence the -1 terms. With a factor of 1 and a box of 400 x 200,
    // the text runs from x 79 to 379 and from y 5 to 124, and the buttons start at y 200 - 35 - 1
    // - 8 - 24 = 132.
    const int left = scaled(80) - 1;
    const int right = w - 1 - scaled(20);
    const int top = scaled(5);
    const int bottom = h - footer - 1 - scaled(40);
    m_pTextLabel->setGeometry(QRect(QPoint(left, top), QPoint(right, bottom)));

    const int buttonWidth = scaled(69);
    const int buttonHeight = scaled(24);
    const int radius = scaled(24) / 2;
    const QRect radii(radius, radius, radius, radius);
    const int fontSize = KxClient::skinStyle()->getFontSize();
    const int buttonTop = h - footer - 1 - scaled(8) - buttonHeight;
    int buttonLeft = w - 1 - scaled(20) - buttonWidth;
    const bool yesNo = (buttons & KX_MESSAGEBOX_YESNO) != 0;
    // Moves the first button left to make room for No. In a box 400 wide at factor 1 it goes from
    // x 310 to 235 and No takes 310; as buttons are 69 wide, the gap is 6.
    if (yesNo)
        buttonLeft -= scaled(75);

    m_pOkButton = new CUIPushButton(m_pContentFrame, 2, fontSize, radii);
    m_pOkButton->setGeometry(buttonLeft, buttonTop, buttonWidth, buttonHeight);
    // The single OK button is connected here too, so clicking it takes the Yes path and not OnOK.
    connect(m_pOkButton, &QAbstractButton::clicked, this, &CKxMessageBox::OnButtonYes);
    if (yesNo) {
        m_pOkButton->setText(Localizer::GetInstance()->Translate(QStringLiteral("IDS_Button_Yes")));
        auto *yes = new QShortcut(QKeySequence(Qt::Key_Y), this);
        yes->setContext(Qt::WindowShortcut);
        connect(yes, &QShortcut::activated, this, &CKxMessageBox::OnButtonYes);

        m_pNoButton = new CUIPushButton(m_pContentFrame, 2, fontSize, radii);
        m_pNoButton->setGeometry(buttonLeft + scaled(75), buttonTop, buttonWidth, buttonHeight);
        m_pNoButton->setText(Localizer::GetInstance()->Translate(QStringLiteral("IDS_Button_No")));
        auto *no = new QShortcut(QKeySequence(Qt::Key_N), this);
        no->setContext(Qt::WindowShortcut);
        connect(no, &QShortcut::activated, this, &CKxMessageBox::OnButtonNo);
        connect(m_pNoButton, &QAbstractButton::clicked, this, &CKxMessageBox::OnButtonNo);
    } else {
        m_pOkButton->setText(Localizer::GetInstance()->Translate(QStringLiteral("IDS_Button_OK")));
    }
}

CKxMessageBox::~CKxMessageBox() = default;

QString CKxMessageBox::GetText() const
{
    return m_pTextLabel->text();
}

void CKxMessageBox::OnOK()
{
    done(KX_MESSAGEBOX_OK);
}

void CKxMessageBox::OnYes()
{
    done(KX_MESSAGEBOX_YES);
}

void CKxMessageBox::OnNo()
{
    done(KX_MESSAGEBOX_NO);
}

void CKxMessageBox::OnCancel()
{
    done(KX_MESSAGEBOX_CANCEL);
}

void CKxMessageBox::OnButtonOK()
{
    OnOK();
}

void CKxMessageBox::OnButtonYes()
{
    OnYes();
}

void CKxMessageBox::OnButtonNo()
{
    OnNo();
}

void CKxMessageBox::OnButtonCancel()
{
    OnCancel();
}

// Replaces the base handler, so it has to call UpdateSkinColors itself to keep the frame and title
// in step. A box with one button has no m_pNoButton.
void CKxMessageBox::OnSkinChanged()
{
    if (m_pOkButton)
        m_pOkButton->ApplySkinColors();
    if (m_pNoButton)
        m_pNoButton->ApplySkinColors();
    UpdateSkinColors();
}

// Yes, No and Cancel take the same route as the button handlers, while CLOSED goes straight to
// reject. A code without a case leaves the box open.
void CKxMessageBox::Answer(int code)
{
    switch (code) {
    case KX_MESSAGEBOX_YES:
        OnButtonYes();
        break;
    case KX_MESSAGEBOX_NO:
        OnButtonNo();
        break;
    case KX_MESSAGEBOX_CANCEL:
        OnButtonCancel();
        break;
    case KX_MESSAGEBOX_CLOSED:
        reject();
        break;
    default:
        break;
    }
}

// Hands back the previous answerer so that a caller can restore it later; an empty one turns
// automatic answers off.
CKxMessageBox::Answerer CKxMessageBox::SetAnswerer(Answerer answerer)
{
    Answerer previous = std::move(g_answerer);
    g_answerer = std::move(answerer);
    return previous;
}

void CKxMessageBox::showEvent(QShowEvent *event)
{
    CKxGeneralDialog::showEvent(event);
    if (!g_answerer)
        return;
    // Queued, so a modal box is answered from inside its own loop.
    QPointer<CKxMessageBox> box(this);
    QMetaObject::invokeMethod(
        this,
        [box] {
            // Between queueing and running, the box may have been deleted or hidden, or the
            // answerer removed.
            if (!box || !box->isVisible() || !g_answerer)
                return;
            const int code = g_answerer(box.data());
            // The answerer may itself have destroyed the box, so the pointer is tested again. A
            // negative code leaves the box for the user.
            if (box && code >= 0)
                box->Answer(code);
        },
        Qt::QueuedConnection);
}

CKxMessageBoxEx::CKxMessageBoxEx(const QString &title, const QString &text, QWidget *parent,
    int buttons, int noIcon, int width, int height, bool deleteOnClose)
    : CKxMessageBox(title, text, parent, buttons, noIcon, width, height, deleteOnClose)
{
}

CKxMessageBoxEx::~CKxMessageBoxEx() = default;

// Zero and negative values fall back to 2000 ms. A notice already on screen keeps the interval its
// timer was started with.
void CKxMessageBoxEx::SetNoticeInterval(int ms)
{
    g_noticeInterval.store(ms > 0 ? ms : 2000);
}

int CKxMessageBoxEx::NoticeInterval()
{
    return g_noticeInterval.load();
}

void CKxMessageBoxEx::SetGroupRequest(const QString &groupId, int kind, const QString &requesterId)
{
    m_strGroupId = groupId;
    m_nRequestKind = kind;
    m_strRequesterId = requesterId;
}

void CKxMessageBoxEx::SetAutoHide(bool on)
{
    if (on) {
        // Without a parent the notice is a top-level window of its own, and no parent deletes it.
        // Changing parent or flags hides a widget, so it has to be shown afterwards. Switching off
        // brings back the buttons only, not the parent or the flags.
        setParent(nullptr);
        setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint);
    }
    m_bButtonsHidden = on;
    if (m_pOkButton)
        m_pOkButton->setVisible(!on);
    if (m_pNoButton)
        m_pNoButton->setVisible(!on);
}

void CKxMessageBoxEx::ShowBox()
{
    if (m_bButtonsHidden) {
        // Dropping a timer that is still running gives a repeated call the full interval again.
        if (m_pHideTimer) {
            m_pHideTimer->stop();
            delete m_pHideTimer;
            m_pHideTimer = nullptr;
        }
        m_pHideTimer = new QTimer(this);
        connect(m_pHideTimer, &QTimer::timeout, this, &CKxMessageBoxEx::slot_HideWindow);
        m_pHideTimer->start(NoticeInterval());
        const QRect work = workArea();
        // QRect::right() is left + width - 1, so the +1 puts the box flush in the corner. With a
        // work area of 1920 x 1040 at the origin and a box of 300 x 150, it moves to 1620, 890.
        move(work.right() - width() + 1, work.bottom() - height() + 1);
    }
    show();
}

void CKxMessageBoxEx::slot_HideWindow()
{
    if (m_pHideTimer) {
        m_pHideTimer->stop();
        // Not deleted at once: this may be its own timeout.
        m_pHideTimer->deleteLater();
        m_pHideTimer = nullptr;
    }
    // The timeout does not go through OnNo, so nothing is sent to the group from here.
    reject();
}

// A non-zero kind answers a request to join, which needs the requester's id; zero answers an
// invitation, which needs only the group. With no group id the box is an ordinary one and nothing
// is sent. Without a handler the answer is logged as unsent, and the callers still close the box.
void CKxMessageBoxEx::answerGroup(bool accept)
{
    if (m_strGroupId.isEmpty())
        return;
    CIMGroupHandler *teams = CIMBussHandlers::GetInstance()->GetGroupHandler();
    if (!teams) {
        qCWarning(lcKxFoundation) << "no team handler: the answer to group" << m_strGroupId
                                  << "is not sent";
        return;
    }
    if (m_nRequestKind != 0) {
        if (accept)
            teams->acceptAddGroup(m_strGroupId, m_strRequesterId);
        else
            teams->rejectAddGroup(m_strGroupId, m_strRequesterId);
    } else if (accept) {
        teams->acceptGroupInvite(m_strGroupId);
    } else {
        teams->rejectGroupInvite(m_strGroupId);
    }
}

void CKxMessageBoxEx::OnYes()
{
    answerGroup(true);
    done(KX_MESSAGEBOX_YES);
    emit OnYesButton();
}

void CKxMessageBoxEx::OnNo()
{
    answerGroup(false);
    done(KX_MESSAGEBOX_NO);
    emit OnNoButton();
}

// Runs the whole Yes path first: the group gets one acceptance, done is called with YES and then
// with OK, and OnYesButton is emitted before OnOKButton. OnCancel does the same with OnNo.
void CKxMessageBoxEx::OnOK()
{
    OnYes();
    done(KX_MESSAGEBOX_OK);
    emit OnOKButton();
}

void CKxMessageBoxEx::OnCancel()
{
    OnNo();
    done(KX_MESSAGEBOX_CANCEL);
    emit OnCancelButton();
}

int ShowMessageBox(const QString &title, const QString &text, QWidget *parent, int buttons,
    int noIcon, int width, int height)
{
    // exec runs a nested event loop from which this function can be called again; such a call
    // shows nothing and returns 0.
    if (g_boxShowing)
        return 0;
    auto *box = new CKxMessageBox(title, text, parent, buttons, noIcon, width, height, true);
    // A guarded pointer, because the registry may be destroyed while exec is running.
    QPointer<CDialogManager> registry = KxClient::mainDialogRegistry();
    if (registry)
        registry->registerMessageBox(box, QString());
    g_boxShowing = true;
    // exec deletes the box (delete-on-close) before it returns; the pointer is only compared.
    const int result = box->exec();
    g_boxShowing = false;
    if (registry)
        registry->removeDialog(box);
    return result;
}

// Covers only boxes run by ShowMessageBox; one opened through show or ShowBox does not count.
bool IsMessageBoxShowing()
{
    return g_boxShowing;
}

// Meant for top-level windows, since move takes a child's position relative to its parent. In a
// work area of 1920 x 1040 at the origin, a widget of 400 x 200 goes to 760, 420. One larger than
// the area sticks out equally on both sides.
void CenterInWorkArea(QWidget *widget)
{
    if (!widget)
        return;
    const QRect work = workArea();
    widget->move(work.left() + (work.width() - widget->width()) / 2,
        work.top() + (work.height() - widget->height()) / 2);
}
