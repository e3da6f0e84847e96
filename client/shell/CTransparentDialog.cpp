/*
 * Lets the user sign in: it takes account and password, fills them from saved accounts, and hands
 * them to the connect handler. OnclickLogin checks and stores the input, setLoggingIn swaps the
 * fields for the busy view and starts the photo's slide, and slideFinished makes the actual Login
 * call. The same area can show a server pane in place of the login page. The busy view, caps-lock
 * hint and server pane are built on first use, so their pointers may be null until then. An edit
 * can hold its prompt as real text, which the checks must tell from input.
 */
#include "shell/CTransparentDialog.h"

#include "controls/CKxCheckBox.h"
#include "controls/CKxPushButton.h"
#include "directory/org/CIMVCardModel.h"
#include "directory/types/CIMVCardParam.h"
#include "foundation/CDialogManager.h"
#include "foundation/CImageCache.h"
#include "foundation/CKxHeadPhoto.h"
#include "foundation/CKxMessageBox.h"
#include "foundation/CUIControls.h"
#include "foundation/CUIPushButton.h"
#include "foundation/ClientServices.h"
#include "foundation/Localizer.h"
#include "mainwindow/CKxInputEdit.h"
#include "models/hub/CIMModels.h"
#include "platform/CKeyboardState.h"
#include "runtime/CSystemSettings.h"
#include "runtime/IMEventType.h"
#include "runtime/registry/CIMBussHandlers.h"
#include "session/command/CIMConnectHandler.h"
#include "session/user/UserEvents.h"
#include "shell/CAppInstance.h"
#include "shell/CNetworkTestDlg.h"
#include "shell/CSystemTray.h"
#include "shell/FormLogin.h"
#include "shell/ShellLog.h"
#include "store/CAccountManager.h"
#include "store/CLoginAccountItem.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QTimer>
#include <QVariantAnimation>

#include <cstdio>
#include <memory>

namespace {

// The photo's place before and after the slide, in unscaled pixels.
constexpr int kPhotoLeft = 37;
// The left edge that centres the photo in the 438-wide dialog: (438 - 80) / 2 = 179.
constexpr int kPhotoCentre = 179;
constexpr int kPhotoTop = 9;
constexpr int kPhotoSize = 80;
// The account, password and caps-lock hint column, right of the photo (times the factor).
constexpr int kFieldLeft = kPhotoLeft + kPhotoSize + 16;
// The column runs from 37 + 80 + 16 = 133 to 343. The password link starts 6 further right, at
// 349, and is 70 wide, so it ends at 419, inside the dialog's 438.
constexpr int kFieldWidth = 210;
// The login page lies below the banner of the middle panel.
constexpr int kPageTop = 178;
// The sign-in call waits for this slide, so a longer slide also delays the sign-in.
constexpr int kSlideMs = 100;
constexpr int kBusyTickMs = 400;

QString loginSkin(const char *file)
{
    return CAppInstance::GetInstance()->getSkinPath(
        QStringLiteral(":/Login"), QString::fromLatin1(file));
}

CAccountManager *accounts()
{
    return CIMModels::GetInstance()->getAccountManager();
}

// Gives an empty path when there is no card model, no ID or no card. The card returned by the
// model is owned here and freed on return.
QString photoOf(const QString &id)
{
    CIMVCardModel *cards = CIMModels::GetInstance()->getVCardModel();
    if (!cards || id.isEmpty())
        return QString();
    std::unique_ptr<CIMVCardParam> card(cards->getUserVCardInfo(id, false));
    return card ? card->photo() : QString();
}

} // namespace

// The order of the steps below matters. The parts must exist before they get texts or are switched
// by setLoggingIn, and the prompts are set before loadLastAccount replaces them with a saved
// account. That last call may sign in automatically, but it only starts the slide here; Login
// itself follows from the event loop, once the constructor has long returned.
CTransparentDialog::CTransparentDialog(QWidget *parent)
    // The dialog lies exactly over the login form: it paints the form's picture as its own, so
    // it looks the same with or without a compositing manager.
    : CKxStickyDialog(KX_SYSTEM_BUTTON_MINIMIZE | KX_SYSTEM_BUTTON_CLOSE, parent, px(438), px(338),
        loginSkin("/login/bg.png"))
    , m_capsLock(&KxKeyboardState::isCapsLockOn)
{
    SetShowTitle(false);
    // Back over the login form: 4 pixels left of and 8 above the middle panel's origin.
    m_companionRect = QRect(-px(4), -px(8), px(438), px(338));
    // The base class's own handlers are taken off first, so that a click runs only the slot
    // connected here: minimising acts on the login form and closing ends the program.
    if (m_pMinButton) {
        DisconnectMinButton();
        connect(
            m_pMinButton, &QAbstractButton::clicked, this, &CTransparentDialog::SLOT_MinBtnClick);
    }
    if (m_pCloseButton) {
        DisconnectCloseButton();
        connect(m_pCloseButton, &QAbstractButton::clicked, this,
            &CTransparentDialog::SLOT_CloseBtnClick);
    }
    m_pSettingButton = new CKxPushButton(this);
    m_pSettingButton->setFixedSize(px(30), px(30));
    m_pSettingButton->SetButtonBGImage(VL_BTN_NORMAL, loginSkin("/login/setting.png"), 0);
    m_pSettingButton->SetButtonBGImage(VL_BTN_HOVER, loginSkin("/login/setting_mo.png"), 0);
    m_pSettingButton->SetButtonBGImage(VL_BTN_PRESSED, loginSkin("/login/setting_mo.png"), 0);
    m_pSettingButton->SetStyleToControl();
    m_pSettingButton->setFocusPolicy(Qt::NoFocus);
    // Goes in behind the first system button; qMin gives position 0 if the row is still empty.
    if (QHBoxLayout *row = GetSystemBtnLayout())
        row->insertWidget(qMin(1, row->count()), m_pSettingButton);
    connect(
        m_pSettingButton, &QAbstractButton::clicked, this, &CTransparentDialog::slot_openSetting);

    buildParts();
    retranslateUi();
    setLoggingIn(false);

    // Must exist before loadLastAccount: an automatic sign-in with an empty field reports it
    // through showMessage, which uses this manager.
    m_pDialogManager = new CDialogManager();
    m_pDialogManager->setReplaceExisting(true);
    loadLastAccount(true);
    subscribeEvent(IMEVENT_LOGIN_HREF_GOT);
}

CTransparentDialog::~CTransparentDialog()
{
    delete m_pDialogManager;
}

int CTransparentDialog::px(double value)
{
    return KxClient::scaled(value);
}

QString CTransparentDialog::tr2(const char *key) const
{
    return Localizer::GetInstance()->Translate(QString::fromLatin1(key));
}

// The fields, photo and buttons are children of the login page, with positions counted from its
// top at 178. Hiding the page for the server pane therefore hides them together. The page is 338 -
// 178 = 160 high, and the sign-in button ends at 9 + 96 + 34 = 139.
void CTransparentDialog::buildParts()
{
    m_pLoginPage = new QWidget(this);
    m_pLoginPage->setGeometry(0, px(kPageTop), px(438), px(338 - kPageTop));

    m_pHeadPhoto = new CKxHeadPhoto(m_pLoginPage);
    m_pHeadPhoto->setFixedSize(px(kPhotoSize), px(kPhotoSize));
    m_pHeadPhoto->move(px(kPhotoLeft), px(kPhotoTop));
    m_pHeadPhoto->setFocusPolicy(Qt::NoFocus);

    const int fieldLeft = px(kFieldLeft);
    const int fieldWidth = px(kFieldWidth);
    m_pAccountEdit = new CKxInputEdit(m_pLoginPage, 0);
    m_pAccountEdit->setGeometry(fieldLeft, px(kPhotoTop), fieldWidth, px(31));
    connect(m_pAccountEdit, &CKxInputEdit::changeUserAccount, this,
        &CTransparentDialog::changeUserAccount);
    // textEdited comes from typing only, not from setText. Filling in a prompt or a saved account
    // therefore starts no lookup.
    connect(
        m_pAccountEdit, &QLineEdit::textEdited, this, &CTransparentDialog::slot_InputNameChanged);
    // The filter is how the dialog learns of focus changes in the two edits, which it needs to
    // remove the prompts and to show the caps-lock hint.
    m_pAccountEdit->installEventFilter(this);

    m_pPasswordEdit = new CKxInputEdit(m_pLoginPage, 1);
    m_pPasswordEdit->setGeometry(fieldLeft, px(kPhotoTop + 31), fieldWidth, px(29));
    // Keeps input methods out of the password, so keys arrive as plain characters and no
    // composition text is shown.
    m_pPasswordEdit->setAttribute(Qt::WA_InputMethodEnabled, false);
    connect(m_pPasswordEdit, &QLineEdit::returnPressed, this, &CTransparentDialog::OnclickLogin);
    m_pPasswordEdit->installEventFilter(this);

    const int font = px(12);
    m_pRememberBox = new CUICheckBox(m_pLoginPage, QStringLiteral("#303030"), font);
    m_pRememberBox->setGeometry(fieldLeft, px(kPhotoTop + 66), px(142), px(22));
    connect(m_pRememberBox, &QAbstractButton::toggled, this,
        &CTransparentDialog::slot_rememberPwdToggled);
    m_pAutoLoginBox = new CUICheckBox(m_pLoginPage, QStringLiteral("#303030"), font);
    m_pAutoLoginBox->setGeometry(fieldLeft + px(146), px(kPhotoTop + 66), px(130), px(22));
    connect(m_pAutoLoginBox, &QAbstractButton::toggled, this,
        &CTransparentDialog::slot_autoLoginToggled);

    m_pPasswordLink = new CKxPushButton(m_pLoginPage);
    m_pPasswordLink->setGeometry(
        fieldLeft + fieldWidth + px(6), px(kPhotoTop + 31), px(70), px(29));
    m_pPasswordLink->SetTextColorAndSize(
        VL_BTN_NORMAL, QStringLiteral("rgb(0,147,240)"), font, false);
    m_pPasswordLink->SetTextColorAndSize(
        VL_BTN_HOVER, QStringLiteral("rgb(30,167,240)"), font, false);
    m_pPasswordLink->SetTextAlign(VL_BTN_TEXT_LEFT);
    m_pPasswordLink->SetStyleToControl();
    m_pPasswordLink->setCursor(Qt::PointingHandCursor);
    m_pPasswordLink->setFocusPolicy(Qt::NoFocus);
    connect(m_pPasswordLink, &QAbstractButton::clicked, this,
        &CTransparentDialog::OnclickForgotPassword);

    m_pLoginButton = new CUIPushButton(m_pLoginPage, 0, px(14), QRect(3, 3, 3, 3));
    m_pLoginButton->setGeometry(fieldLeft, px(kPhotoTop + 96), fieldWidth, px(34));
    connect(m_pLoginButton, &QAbstractButton::clicked, this, &CTransparentDialog::OnclickLogin);

    m_pSlide = new QVariantAnimation(this);
    m_pSlide->setDuration(kSlideMs);
    m_pSlide->setStartValue(0.0);
    m_pSlide->setEndValue(1.0);
    connect(m_pSlide, &QVariantAnimation::valueChanged, this,
        &CTransparentDialog::slot_HeadMovingValueChange);
    connect(m_pSlide, &QAbstractAnimation::finished, this, &CTransparentDialog::slideFinished);
    m_pBusyTimer = new QTimer(this);
    m_pBusyTimer->setInterval(kBusyTickMs);
    connect(m_pBusyTimer, &QTimer::timeout, this, &CTransparentDialog::slot_timerAnimation);
}

// Builds the busy label and the cancel button together, hidden, and does nothing when they exist.
// It is const because the const accessors call it, which is why connect needs the const_cast.
void CTransparentDialog::buildBusyParts() const
{
    if (m_pBusyLabel)
        return;
    m_pBusyLabel = new QLabel(m_pLoginPage);
    m_pBusyLabel->setGeometry(0, px(kPhotoTop + kPhotoSize + 6), px(438), px(20));
    m_pBusyLabel->setAlignment(Qt::AlignCenter);
    m_pBusyLabel->setStyleSheet(
        QStringLiteral("color:#fff; font-size:%1px; background:transparent;").arg(px(13)));
    m_pBusyLabel->hide();
    m_pCancelButton = new CUIPushButton(m_pLoginPage, 0, px(13), QRect(3, 3, 3, 3));
    m_pCancelButton->setGeometry(px(169), px(kPhotoTop + kPhotoSize + 32), px(100), px(30));
    m_pCancelButton->setText(tr2("IDS_Button_Cancel"));
    m_pCancelButton->hide();
    connect(m_pCancelButton, &QAbstractButton::clicked, const_cast<CTransparentDialog *>(this),
        &CTransparentDialog::OnclickCancel);
}

// Built on first need like the busy parts. It lies at 9 + 60 = 69 and is 34 high, so it covers the
// check boxes that start at 75; showCapsLockHint raises it for that reason.
void CTransparentDialog::buildCapsLockHint() const
{
    if (m_pCapsLockHint)
        return;
    m_pCapsLockHint = new QLabel(m_pLoginPage);
    m_pCapsLockHint->setWordWrap(true);
    m_pCapsLockHint->setGeometry(px(kFieldLeft), px(kPhotoTop + 60), px(kFieldWidth), px(34));
    m_pCapsLockHint->setStyleSheet(QStringLiteral("QLabel{border-image:url(%1); color:#303030;"
                                                  " padding:%2px %3px 0 %3px; font-size:%4px;}")
                                       .arg(loginSkin("/login/caplock.png"))
                                       .arg(px(6))
                                       .arg(px(8))
                                       .arg(px(12)));
    m_pCapsLockHint->setText(tr2("IDS_WARNING_CAPLOCKS"));
    m_pCapsLockHint->hide();
}

// This accessor and the two below build the part if needed, so callers do not get null.
CUIPushButton *CTransparentDialog::cancelButton() const
{
    buildBusyParts();
    return m_pCancelButton;
}

QLabel *CTransparentDialog::busyLabel() const
{
    buildBusyParts();
    return m_pBusyLabel;
}

QLabel *CTransparentDialog::capsLockHint() const
{
    buildCapsLockHint();
    return m_pCapsLockHint;
}

// Called at start-up, on a language change and after the server pane is built, so it must not
// overwrite what the user typed. Parts not built yet are skipped; they get their text when they
// are built.
void CTransparentDialog::retranslateUi()
{
    // Decided before the placeholder is replaced, since the edit's text can only be recognised as
    // a prompt by comparing it with the old language's wording. A typed account name matches
    // neither test and stays.
    const bool accountPlaceholder = m_pAccountEdit->text().isEmpty()
        || m_pAccountEdit->text() == m_pAccountEdit->placeholderText();
    m_pAccountEdit->setPlaceholderText(tr2("IDS_LOGIN_USERNAME"));
    if (accountPlaceholder)
        m_pAccountEdit->setText(tr2("IDS_LOGIN_USERNAME"));
    // Any echo mode but Password means that the edit shows its prompt in clear. A masked edit
    // holds a password and keeps it.
    if (m_pPasswordEdit->echoMode() != QLineEdit::Password) {
        m_pPasswordEdit->setText(tr2("IDS_LOGIN_PASSWORD"));
    }
    m_pPasswordEdit->setPlaceholderText(tr2("IDS_LOGIN_PASSWORD"));
    m_pRememberBox->setText(tr2("IDS_LOGIN_REMEMBER_PASSWORD"));
    m_pAutoLoginBox->setText(tr2("IDS_LOGIN_AUTO_LOGIN"));
    m_pPasswordLink->setText(tr2("IDS_LOGIN_FIND_PASSWORD"));
    m_pLoginButton->setText(tr2("IDS_LOGIN"));
    m_strBusyText = tr2("IDS_LOGIN_LOGIN_NOW");
    if (m_pCancelButton)
        m_pCancelButton->setText(tr2("IDS_Button_Cancel"));
    if (m_pCapsLockHint)
        m_pCapsLockHint->setText(tr2("IDS_WARNING_CAPLOCKS"));
    if (m_pServerPane) {
        m_pPaneTitle->setText(tr2("IDS_LOGIN_SETTING_TITLE"));
        m_pDomainLabel->setText(tr2("IDS_LOGIN_SETTING_DOMAIN"));
        m_pPortLabel->setText(tr2("IDS_LOGIN_SETTING_PORT"));
        m_pTestButton->setText(tr2("IDS_NETWORK_TEST_TESTBUTTON"));
        m_pBackButton->setText(tr2("IDS_Button_GoBack"));
    }
}

bool CTransparentDialog::isRememberPassword() const
{
    return m_pRememberBox->isChecked();
}

bool CTransparentDialog::isAutoLogin() const
{
    return m_pAutoLoginBox->isChecked();
}

// Switches between the entry fields and the busy view. Going busy starts the slide, whose end
// triggers the sign-in, so the account and password must be stored before the call. Going back
// puts the photo in its left place again.
void CTransparentDialog::setLoggingIn(bool busy)
{
    // A slide stopped midway does not emit finished, so stopping it here also keeps its sign-in
    // from starting.
    if (m_pSlide->state() == QAbstractAnimation::Running)
        m_pSlide->stop();
    m_bBusy = busy;
    m_pAccountEdit->setVisible(!busy);
    m_pPasswordEdit->setVisible(!busy);
    m_pRememberBox->setVisible(!busy);
    m_pAutoLoginBox->setVisible(!busy);
    m_pLoginButton->setVisible(!busy);
    // The link appears only after the server has sent an address for it; before that a click would
    // have nothing to open.
    m_pPasswordLink->setVisible(!busy && !m_strPasswordHref.isEmpty());
    // While idle with no busy parts yet, as in the constructor, nothing is built. Once they exist,
    // they are switched in both directions.
    if (busy || m_pBusyLabel) {
        buildBusyParts();
        m_pBusyLabel->setVisible(busy);
        m_pCancelButton->setVisible(busy);
    }
    if (busy) {
        if (m_pCapsLockHint)
            m_pCapsLockHint->hide();
        m_pBusyLabel->setText(m_strBusyText);
        m_pSlide->start();
    } else {
        m_pHeadPhoto->move(px(kPhotoLeft), px(kPhotoTop));
    }
}

// Starting resets the dot count, so the text begins without dots whatever the previous run left.
void CTransparentDialog::setAnimationRunning(bool on)
{
    if (on) {
        m_nDots = 0;
        m_pBusyTimer->start();
    } else {
        m_pBusyTimer->stop();
    }
}

// Moves the photo along the line between its two places. Unscaled, a value of 0.5 gives 37 + (179
// - 37) * 0.5 = 108. The end points are skipped, because setLoggingIn and slideFinished set those
// positions exactly.
void CTransparentDialog::slot_HeadMovingValueChange(const QVariant &value)
{
    const double v = value.toDouble();
    if (v <= 0.0 || v >= 1.0)
        return;
    const double from = px(kPhotoLeft);
    const double to = px(kPhotoCentre);
    m_pHeadPhoto->move(int(from + (to - from) * v), px(kPhotoTop));
}

void CTransparentDialog::slideFinished()
{
    // If the dialog has left the busy state in the meantime, the sign-in is dropped.
    if (!m_bBusy)
        return;
    m_pHeadPhoto->move(px(kPhotoCentre), px(kPhotoTop));
    setAnimationRunning(true);
    qCInfo(lcKxShell).noquote() << "signing in as" << m_strAccount;
    // Uses the values stored by OnclickLogin, not the edits, which may have changed since then.
    CIMBussHandlers::GetInstance()->GetConnectHandler()->Login(m_strAccount, m_strPassword);
}

// Shows 0, 1, 2, 3 dots and then 0 again; at 400 ms a step, one round takes 1.6 seconds.
void CTransparentDialog::slot_timerAnimation()
{
    busyLabel()->setText(m_strBusyText + QString(m_nDots, QLatin1Char('.')));
    m_nDots = (m_nDots + 1) % 4;
}

// Fills the fields from the first saved account and, if both the caller and the account allow it,
// signs in at once. With no saved account the prompts stay as they are.
void CTransparentDialog::loadLastAccount(bool allowAutoLogin)
{
    CAccountManager *manager = accounts();
    if (!manager)
        return;
    QList<CLoginAccountItem *> saved;
    manager->getAllLoginAccounts(saved);
    // The list hands over items that must be deleted here: the first is held by the unique_ptr,
    // the rest are freed at once. Taking the first out of the list keeps it from being deleted
    // twice.
    std::unique_ptr<CLoginAccountItem> first(saved.isEmpty() ? nullptr : saved.takeFirst());
    qDeleteAll(saved);
    if (!first)
        return;
    m_pAccountEdit->setText(first->m_strLoginName);
    m_pAccountEdit->setCursorPosition(0);
    m_pPasswordEdit->setEchoMode(QLineEdit::Password);
    const bool autoLogin = first->m_nAutoLogin != 0;
    changeUserAccount(first.get());
    if (allowAutoLogin && autoLogin)
        OnclickLogin();
}

// Shows what is stored for an account: password, check boxes and photo. Null stands for an unknown
// account and resets them. The item is only read and stays with the caller, so it must live until
// this returns.
void CTransparentDialog::changeUserAccount(CLoginAccountItem *item)
{
    QImage *border
        = CAppInstance::GetInstance()->getImageCache()->getImage(CImageCache::PortraitBorder);
    if (item) {
        m_pPasswordEdit->setEchoMode(QLineEdit::Password);
        m_pPasswordEdit->setText(item->m_strPassword);
        // Set before the auto-login box on purpose. For an item with auto-login but no password,
        // this clears the box, then ticking auto-login ticks it again through
        // slot_autoLoginToggled, so both end up checked.
        m_pRememberBox->setChecked(!item->m_strPassword.isEmpty());
        m_pAutoLoginBox->setChecked(item->m_nAutoLogin != 0);
        // Without a user ID, or with a blank one, the login name is used to find the photo.
        const QString id
            = item->m_strUserID.trimmed().isEmpty() ? item->m_strLoginName : item->m_strUserID;
        m_pHeadPhoto->SetHeadPhoto(photoOf(id), px(kPhotoSize), px(kPhotoSize), border, false);
        return;
    }
    // A masked edit is emptied, so the password of the account shown before does not remain beside
    // another name. An edit that still shows its prompt gets the prompt back.
    if (m_pPasswordEdit->echoMode() == QLineEdit::Password)
        m_pPasswordEdit->clear();
    else
        m_pPasswordEdit->setText(m_pPasswordEdit->placeholderText());
    m_pRememberBox->setChecked(false);
    m_pAutoLoginBox->setChecked(false);
    QImage *offline
        = CAppInstance::GetInstance()->getImageCache()->getImage(CImageCache::OfflineHeadPhoto);
    m_pHeadPhoto->SetImages(offline, border);
}

// Waits for a pause in typing: each keystroke drops the running timer and starts a new one, so a
// name typed quickly is looked up once and not for each letter.
void CTransparentDialog::slot_InputNameChanged(const QString &)
{
    if (m_pLookupTimer)
        m_pLookupTimer->deleteLater();
    m_pLookupTimer = new QTimer(this);
    m_pLookupTimer->setSingleShot(true);
    connect(m_pLookupTimer, &QTimer::timeout, this, &CTransparentDialog::slot_ChangeHeadphoto);
    m_pLookupTimer->start(kAccountLookupMs);
}

void CTransparentDialog::slot_ChangeHeadphoto()
{
    // This slot runs from the timer's own signal, so the timer may not be deleted directly. The
    // pointer is nulled next, so that the following keystroke does not touch a deleted timer.
    if (m_pLookupTimer)
        m_pLookupTimer->deleteLater();
    m_pLookupTimer = nullptr;
    CAccountManager *manager = accounts();
    if (!manager)
        return;
    // As typed first, then lower-cased: names saved with capitals are found as well.
    const QString typed = m_pAccountEdit->text().trimmed();
    std::unique_ptr<CLoginAccountItem> item(manager->getLoginAccount(typed));
    if (!item)
        item.reset(manager->getLoginAccount(typed.toLower()));
    // No match passes null on, which clears the password and shows the offline photo.
    changeUserAccount(item.get());
}

// Also called for Return in the password edit and for automatic sign-in. Empty input and untouched
// prompts are refused with a message; otherwise the busy state begins.
void CTransparentDialog::OnclickLogin()
{
    const QString account = m_pAccountEdit->text();
    const QString password = m_pPasswordEdit->text();
    // The prompt counts as such only while the edit is unmasked. A real password that happens to
    // read like the prompt is masked and therefore accepted.
    const bool placeholderPassword = m_pPasswordEdit->echoMode() != QLineEdit::Password
        && password == tr2("IDS_LOGIN_PASSWORD");
    if (account.trimmed().isEmpty() || password.isEmpty() || account == tr2("IDS_LOGIN_USERNAME")
        || placeholderPassword) {
        showMessage(tr2("IDS_MEMBER_LOGIN_FAILED_NAME_PASSWORD_EMPTY"), InputMessage);
        return;
    }
    // Spaces around the account name are dropped, but the password is taken exactly as typed,
    // since spaces may belong to it.
    m_strAccount = account.trimmed();
    m_strPassword = password;
    setLoggingIn(true);
}

// Only asks the connect handler to sign out; the entry fields return when setLoggingIn(false) is
// called.
void CTransparentDialog::OnclickCancel()
{
    qCDebug(lcKxShell, "CTransparentDialog::OnclickCancel()");
    CIMBussHandlers::GetInstance()->GetConnectHandler()->LogOut();
}

void CTransparentDialog::OnclickForgotPassword()
{
    if (!m_strPasswordHref.isEmpty())
        CAppInstance::GetInstance()->openURL(m_strPasswordHref);
}

void CTransparentDialog::showMessage(const QString &text, int kind)
{
    auto *box = new CKxMessageBox(
        tr2("IDS_SEND_NOFITY_DIALOG_TITLE"), text, this, 1, 0, px(344), px(178), true);
    m_pDialogManager->addDialog(QString(), kind, box, true);
}

void CTransparentDialog::setHeadPhoto(const QString &file)
{
    QImage *border
        = CAppInstance::GetInstance()->getImageCache()->getImage(CImageCache::PortraitBorder);
    m_pHeadPhoto->SetHeadPhoto(file, px(kPhotoSize), px(kPhotoSize), border, false);
}

// Other event types fail the cast and are ignored. Of the links received just the first is used,
// and an empty list leaves an earlier link in place.
void CTransparentDialog::HandleEvent(CIMEvent *event)
{
    auto *links = dynamic_cast<CIMLoginHrefGotEvent *>(event);
    if (!links)
        return;
    const QList<CUserLoginHrefItemParam> items = links->getHrefInfo().getHrefInfos();
    if (items.isEmpty())
        return;
    m_pPasswordLink->setText(QString::fromStdString(items.first().getHrefName()));
    m_strPasswordHref = QString::fromStdString(items.first().getHrefContent());
    // The event may come during a sign-in. The link then stays hidden, and setLoggingIn(false)
    // shows it later because the address is stored.
    m_pPasswordLink->setVisible(!m_bBusy && !m_strPasswordHref.isEmpty());
}

// Empties the edit only if it still holds the prompt, so returning to a typed name leaves it
// alone.
void CTransparentDialog::nameEditFocus()
{
    if (m_pAccountEdit->text() == tr2("IDS_LOGIN_USERNAME"))
        m_pAccountEdit->clear();
}

// The first focus turns the prompt into a masked, empty edit; from then on the echo mode marks the
// content as a real password. Later visits leave the text as it is. If caps lock is already on,
// the hint appears without a key press.
void CTransparentDialog::pwdEditFocus()
{
    if (m_pPasswordEdit->echoMode() != QLineEdit::Password) {
        m_pPasswordEdit->setEchoMode(QLineEdit::Password);
        m_pPasswordEdit->clear();
    }
    m_pPasswordEdit->setPlaceholderText(QString());
    if (m_capsLock && m_capsLock()) {
        showCapsLockHint(true);
        QTimer::singleShot(kCapsLockHintMs, this, &CTransparentDialog::slot_timerHideCaplock);
    }
}

void CTransparentDialog::pwdEditFocusOut()
{
    showCapsLockHint(false);
}

// Hiding a hint that was never built returns early, so losing focus does not create one. Showing
// it restarts the clock that slot_timerHideCaplock reads, and the hint stays hidden during a
// sign-in.
void CTransparentDialog::showCapsLockHint(bool show)
{
    if (!show && !m_pCapsLockHint)
        return;
    buildCapsLockHint();
    if (show) {
        m_capsShown.start();
        m_pCapsLockHint->raise();
    }
    m_pCapsLockHint->setVisible(show && !m_bBusy);
}

// Several timers can be under way when the hint is shown again, so a timer hides it only if the
// latest showing has lasted long enough. Were the limit 1000 ms and the hint shown at 0 and again
// at 600, the timer due at 1000 would find 400 elapsed and wait another 601.
void CTransparentDialog::slot_timerHideCaplock()
{
    if (!m_pCapsLockHint || !m_pCapsLockHint->isVisible() || !m_capsShown.isValid())
        return;
    const qint64 left = kCapsLockHintMs - m_capsShown.elapsed();
    if (left <= 0)
        m_pCapsLockHint->hide();
    else
        // A timer may come a moment early: the hint still goes once its time is up.
        QTimer::singleShot(int(left) + 1, this, &CTransparentDialog::slot_timerHideCaplock);
}

// Runs shortly after the caps-lock key was pressed, so that the state is read once the key has
// taken effect. Focus may have moved on by then, in which case no hint is wanted.
void CTransparentDialog::slot_timerHandleCapkey()
{
    if (!m_pPasswordEdit->hasFocus())
        return;
    const bool on = m_capsLock && m_capsLock();
    showCapsLockHint(on);
    if (on)
        QTimer::singleShot(kCapsLockHintMs, this, &CTransparentDialog::slot_timerHideCaplock);
}

// Only observes: the event goes on to the base class in each case, so the edits still handle their
// focus and keys themselves.
bool CTransparentDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_pAccountEdit && event->type() == QEvent::FocusIn)
        nameEditFocus();
    if (watched == m_pPasswordEdit) {
        if (event->type() == QEvent::FocusIn)
            pwdEditFocus();
        else if (event->type() == QEvent::FocusOut)
            pwdEditFocusOut();
        else if (event->type() == QEvent::KeyPress
            && static_cast<QKeyEvent *>(event)->key() == Qt::Key_CapsLock)
            QTimer::singleShot(kCapsLockCheckMs, this, &CTransparentDialog::slot_timerHandleCapkey);
    }
    return CKxStickyDialog::eventFilter(watched, event);
}

void CTransparentDialog::keyPressEvent(QKeyEvent *event)
{
    // The standard dialog keys, not the sticky base's: Alt+F4 closes this dialog like any close.
    QDialog::keyPressEvent(event);
    if (event->key() == Qt::Key_CapsLock && m_pPasswordEdit->hasFocus())
        QTimer::singleShot(kCapsLockCheckMs, this, &CTransparentDialog::slot_timerHandleCapkey);
}

void CTransparentDialog::closeEvent(QCloseEvent *event)
{
    CKxStickyDialog::closeEvent(event);
}

void CTransparentDialog::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    CKxStickyDialog::changeEvent(event);
}

// The dialog and the login form lie on top of each other, so dragging the dialog takes the form
// along. The comparison skips a move to the same place, which also ends the exchange should the
// form move the dialog in turn.
void CTransparentDialog::moveEvent(QMoveEvent *event)
{
    if (FormLogin *form = FormLogin::instance()) {
        if (form->pos() != pos())
            form->move(pos());
    }
    CKxStickyDialog::moveEvent(event);
}

// Hides the form underneath rather than minimising this dialog on its own. Without a form nothing
// happens.
void CTransparentDialog::SLOT_MinBtnClick()
{
    if (FormLogin *form = FormLogin::instance())
        form->hide();
}

// Closing the login means leaving the program, by the same path as the tray's quit action, so
// saving and clean-up are done there.
void CTransparentDialog::SLOT_CloseBtnClick()
{
    if (CSystemTray *tray = CSystemTray::instance())
        tray->doExit();
}

// Takes the same place as the login page, so one can stand in for the other. Called once, from
// slot_openSetting. The labels and buttons get their texts from retranslateUi at the end, which
// reads five of these pointers as soon as m_pServerPane is set, so it must come after they are
// made.
void CTransparentDialog::buildServerPane()
{
    m_pServerPane = new QWidget(this);
    m_pServerPane->setGeometry(m_pLoginPage->geometry());
    const QString labelStyle
        = QStringLiteral("color:#303030; font-size:%1px; background:transparent;").arg(px(13));
    // A template: the picture, the padding and the font size are filled in separately for the two
    // edits.
    const QString editStyle = QStringLiteral(
        "QLineEdit{border-image:url(%1); color:rgb(186,186,186); padding-left:%2px;"
        " font-size:%3px;} QLineEdit:focus{color:#303030;}");
    m_pPaneTitle = new QLabel(m_pServerPane);
    m_pPaneTitle->setGeometry(px(60), px(4), px(318), px(22));
    m_pPaneTitle->setStyleSheet(labelStyle + QStringLiteral("font-weight:bold;"));
    m_pDomainLabel = new QLabel(m_pServerPane);
    m_pDomainLabel->setGeometry(px(60), px(34), px(70), px(28));
    m_pDomainLabel->setStyleSheet(labelStyle);
    m_pDomainEdit = new QLineEdit(m_pServerPane);
    m_pDomainEdit->setGeometry(px(132), px(34), px(246), px(28));
    m_pDomainEdit->setStyleSheet(
        editStyle.arg(loginSkin("/login/input_domain.png")).arg(px(6)).arg(px(13)));
    m_pPortLabel = new QLabel(m_pServerPane);
    m_pPortLabel->setGeometry(px(60), px(68), px(70), px(28));
    m_pPortLabel->setStyleSheet(labelStyle);
    m_pPortEdit = new QLineEdit(m_pServerPane);
    m_pPortEdit->setGeometry(px(132), px(68), px(100), px(28));
    m_pPortEdit->setValidator(new QIntValidator(1, 9999, m_pPortEdit));
    m_pPortEdit->setStyleSheet(
        editStyle.arg(loginSkin("/login/input_port.png")).arg(px(6)).arg(px(13)));
    m_pTestButton = new CUIPushButton(m_pServerPane, 0, 13, QRect(3, 3, 3, 3));
    m_pTestButton->setGeometry(px(132), px(110), px(110), px(30));
    connect(m_pTestButton, &QAbstractButton::clicked, this, &CTransparentDialog::slot_TestNetWork);
    m_pBackButton = new CUIPushButton(m_pServerPane, 2, 13, QRect(3, 3, 3, 3));
    m_pBackButton->setGeometry(px(268), px(110), px(110), px(30));
    connect(m_pBackButton, &QAbstractButton::clicked, this, &CTransparentDialog::slot_closeSetting);
    retranslateUi();
}

void CTransparentDialog::slot_openSetting()
{
    if (!m_pServerPane)
        buildServerPane();
    // Read again at each opening, so text left from an earlier visit is replaced by the current
    // settings.
    if (CSystemSettings *settings = CIMModels::GetInstance()->getSystemSettings()) {
        m_pDomainEdit->setText(settings->getMsgServerIP());
        m_pPortEdit->setText(QString::number(settings->getMsgServerPort()));
    }
    m_pLoginPage->hide();
    m_pServerPane->show();
}

void CTransparentDialog::slot_closeSetting()
{
    if (m_pServerPane)
        m_pServerPane->hide();
    m_pLoginPage->show();
}

// Tests what stands in the edits, not the stored settings. A port that is empty or not a number is
// passed as 0.
void CTransparentDialog::slot_TestNetWork()
{
    auto *test = new CNetworkTestDlg(this, px(344), 260);
    test->runTest(m_pDomainEdit->text().trimmed(), m_pPortEdit->text().toInt());
    test->deleteLater();
}

// With the slot below this keeps one rule: auto-login is never on without a remembered password.
// Clearing this box clears auto-login, and ticking auto-login ticks this box. The two do not call
// each other endlessly, because toggled is emitted only when a box really changes.
void CTransparentDialog::slot_rememberPwdToggled(bool checked)
{
    if (!checked && m_pAutoLoginBox->isChecked())
        m_pAutoLoginBox->setChecked(false);
}

void CTransparentDialog::slot_autoLoginToggled(bool checked)
{
    if (checked && !m_pRememberBox->isChecked())
        m_pRememberBox->setChecked(true);
}

void CTransparentDialog::paintEvent(QPaintEvent *event)
{
    CKxStickyDialog::paintEvent(event);
    // The start-up benchmark asks when the login was first on the screen.
    if (!m_bPainted) {
        // Set before the signal goes out, so a repaint caused by a receiver does not report a
        // second time.
        m_bPainted = true;
        if (qEnvironmentVariableIsSet("KX_REPORT_FIRST_PAINT")) {
            std::fputs("kx-first-paint\n", stdout);
            // Output to a pipe is buffered; without the flush a waiting reader would see the line
            // late and measure too long a start.
            std::fflush(stdout);
        }
        emit firstPainted();
    }
}
