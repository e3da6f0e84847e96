/*
 * Builds and runs the window for one user's card. buildWindow makes the widgets once; showUser
 * then picks the user, decides whether it is the signed-in one, asks for a newer card and fills
 * the fields from the cached one, and HandleEvent updates them as cards, roster additions, photo
 * uploads and phone areas arrive. m_strJid decides which events count, and m_bSelf switches
 * between the editing controls and the friend and conversation buttons. A signature edit runs from
 * SLOT_OnsignEditBtnClick to onUpdate, with m_bSignEditing set in between. Chats, friend requests
 * and photo changes go to IMainWindowOps when one is installed.
 */
#include "mainwindow/CInformationDialog.h"

#include "controls/CKxPushButton.h"
#include "directory/org/CIMVCardModel.h"
#include "foundation/CImageCache.h"
#include "foundation/CKXLinkLabel.h"
#include "foundation/CKxHeadPhoto.h"
#include "foundation/CKxLineEdit.h"
#include "foundation/CKxMessageBox.h"
#include "foundation/CKxTextEdit.h"
#include "foundation/CSkinStyle.h"
#include "foundation/CUIPushButton.h"
#include "foundation/ClientGlobals.h"
#include "foundation/ClientServices.h"
#include "foundation/Localizer.h"
#include "mainwindow/HeadPhotos.h"
#include "mainwindow/IMainWindowOps.h"
#include "mainwindow/MainWindowLog.h"
#include "models/hub/CIMModels.h"
#include "models/people/CIMRosterModel.h"
#include "runtime/CIMEvent.h"
#include "runtime/IMEventType.h"
#include "runtime/registry/CIMBussHandlers.h"
#include "session/user/CIMUserHandler.h"
#include "session/user/RosterEvents.h"
#include "session/user/UserEvents.h"
#include "shell/CAppInstance.h"
#include "store/CUserAccount.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QResizeEvent>
#include <QTextDocument>
#include <QVBoxLayout>

#include <memory>

using KxClient::scaled;

namespace {

// Indexed by InfoRow, so the order here must follow the enum: retranslate puts entry i on label i.
// A row added to the enum needs its key at the same place, and its value in fillFromCard as well.
const char *const kRowKeys[CInformationDialog::InfoRowCount]
    = { "IDS_INFORMATON_JOB_NUMBER", "IDS_INFORMATON_POSITION", "IDS_INFORMATON_DEPARTMENT",
          "IDS_INFORMATON_EMAIL", "IDS_INFORMATON_WORKPHONE", "IDS_INFORMATON_SIP",
          "IDS_INFORMATON_MOBILE", "IDS_INFORMATON_VELKA_NUM", "IDS_INFORMATON_WORKADDRESS" };

// The signature's resting look. buildWindow applies it first, the edit button swaps it for a
// white, bordered sheet, and onUpdate puts it back when the edit ends.
const char kReadOnlySign[] = "QTextEdit {background-color : rgba(243,244,245,255);border: none; }";

QString tr_(const char *key)
{
    return Localizer::GetInstance()->Translate(QString::fromLatin1(key));
}

QString lineStyle(const char *color)
{
    return QStringLiteral(
        "QLineEdit{background-color:rgb(0,0,0,0);border:0px;margin:0px 0 0px 0;color:%1;}")
        .arg(QString::fromLatin1(color));
}

// The layout is made without a parent; it gets its owner when the caller passes it to setLayout or
// addLayout.
QHBoxLayout *row(int left, int top, int right, int bottom, int spacing)
{
    auto *layout = new QHBoxLayout;
    layout->setContentsMargins(left, top, right, bottom);
    layout->setSpacing(spacing);
    return layout;
}

// Takes ownership of the card the model returns, so each caller gets an object that is deleted
// with the pointer. Null means no model or no cached card, and callers must test for it.
std::unique_ptr<CIMVCardParam> cachedCard(const QString &jid, bool fromOrgDb)
{
    CIMVCardModel *cards = CIMModels::GetInstance()->getVCardModel();
    return std::unique_ptr<CIMVCardParam>(
        cards ? cards->getUserVCardInfo(jid, fromOrgDb) : nullptr);
}

} // namespace

// m_strJid has to be set before buildWindow runs, because the friend button is chosen by looking
// that id up in the roster. The subscriptions come last, so that an event finds the widgets
// HandleEvent writes to. m_bSelf stays false until showUser is called.
CInformationDialog::CInformationDialog(const QString &jid, QWidget *parent)
    : CKxGeneralDialog(7, parent, 508, 640, QString(), true, 30, 0, 0, true)
    , m_strJid(jid)
{
    buildWindow();
    subscribeEvent(IMEVENT_VCARD);
    subscribeEvent(IMEVENT_USER_PORTRAIT_UPLOADED);
    subscribeEvent(IMEVENT_ROSTER_ROSTER_ADDED);
    subscribeEvent(IMEVENT_PHONE_AREA_GOT);
}

CInformationDialog::~CInformationDialog() = default;

// Creates every widget once, top to bottom, and then applies fonts, texts, the default photo and
// the skin. Those last steps dereference the members without tests, so new widgets they touch must
// be created above them. No user data is filled in here; that is left to showUser.
void CInformationDialog::buildWindow()
{
    const QString font = CSkinStyle::getFontName();
    auto *column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The header band: photo, name with the sex icon, account, signature.
    auto *band = new QWidget(this);
    band->setObjectName(QStringLiteral("information_title_bg_widget_name"));
    band->setStyleSheet(QStringLiteral("QWidget#%1{background-color:rgba(243,244,245,255);}")
                            .arg(band->objectName()));
    band->setFixedHeight(scaled(180));
    QHBoxLayout *bandRow = row(scaled(20), scaled(20), scaled(20), 0, scaled(20));
    band->setLayout(bandRow);
    m_pHeadPhoto = new CKxHeadPhoto(band);
    m_pHeadPhoto->setFixedSize(scaled(100), scaled(100));
    bandRow->addWidget(m_pHeadPhoto, 0, Qt::AlignTop);

    auto *block = new QLabel(band);
    block->setStyleSheet(QStringLiteral("QLabel{background-color:rgba(0,0,0,0);}"));
    block->setFixedSize(scaled(280), scaled(142));
    auto *blockColumn = new QVBoxLayout(block);
    blockColumn->setContentsMargins(0, scaled(16), 0, 0);
    blockColumn->setSpacing(0);
    QHBoxLayout *nameRow = row(0, 0, 0, 0, scaled(10));
    m_pName = new CKxLineEdit(block);
    m_pName->setFixedWidth(scaled(260));
    m_pName->setObjectName(QStringLiteral("information_name"));
    nameRow->addWidget(m_pName);
    m_pSexIcon = new QLabel(block);
    m_pSexIcon->setFixedSize(scaled(18), scaled(18));
    m_pSexIcon->setScaledContents(true);
    nameRow->addWidget(m_pSexIcon);
    nameRow->addStretch();
    blockColumn->addLayout(nameRow);
    blockColumn->addSpacing(scaled(2));
    m_pAccount = new CKxLineEdit(block);
    m_pAccount->setObjectName(QStringLiteral("information_account"));
    blockColumn->addWidget(m_pAccount);
    blockColumn->addSpacing(scaled(10));
    QHBoxLayout *signRow = row(0, 0, 0, 0, 0);
    m_pSign = new CKxTextEdit(block);
    m_pSign->setFixedSize(scaled(250), scaled(60));
    m_pSign->setFrameShape(QFrame::NoFrame);
    m_pSign->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pSign->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pSign->document()->setDocumentMargin(0);
    QFont signFont(font);
    signFont.setPixelSize(scaled(14));
    m_pSign->setFont(signFont);
    m_pSign->setTextColor(QColor(68, 68, 68));
    m_pSign->setStyleSheet(QString::fromLatin1(kReadOnlySign));
    m_pSign->setReadOnly(true);
    // Lets eventFilter see the key presses of the field, so that Enter ends the edit instead of
    // adding a line. Losing the focus ends it too, through the connection below.
    m_pSign->installEventFilter(this);
    connect(m_pSign, &CKxTextEdit::focus_out, this, &CInformationDialog::EditCancel);
    signRow->addWidget(m_pSign, 0, Qt::AlignTop);
    m_pSignButton = new CKxPushButton(block);
    // The button is the icon plus 6 unscaled pixels. Where scaled(15) gives 15, the side is 21 and
    // the icon has 3 pixels around it; where it gives 30, the side is 36 with the same 3 pixels.
    const int signButton = 6 + scaled(15);
    m_pSignButton->setFixedSize(signButton, signButton);
    m_pSignButton->setIcon(QIcon(KxClient::skinPath(
        QStringLiteral(":/ChatDialog"), QStringLiteral("/ChatDialog/AnnounceEditBtn_Over.png"))));
    m_pSignButton->setIconSize(QSize(scaled(15), scaled(15)));
    m_pSignButton->SetButtonBGColor(VL_BTN_NORMAL, QStringLiteral("rgba(0,0,0,0)"), 0);
    m_pSignButton->SetButtonBorderColor(VL_BTN_NORMAL, QStringLiteral("rgba(0,0,0,0)"), 1);
    m_pSignButton->SetButtonBorderColor(VL_BTN_HOVER, QStringLiteral("rgba(174, 179, 186,255)"), 1);
    m_pSignButton->SetStyleToControl();
    connect(m_pSignButton, &QAbstractButton::clicked, this,
        &CInformationDialog::SLOT_OnsignEditBtnClick);
    signRow->addWidget(m_pSignButton, 0, Qt::AlignTop);
    signRow->addStretch();
    blockColumn->addLayout(signRow);
    blockColumn->addStretch();
    bandRow->addWidget(block, 0, Qt::AlignTop);
    bandRow->addStretch();
    column->addWidget(band);
    column->addSpacing(scaled(10));

    // The directory rows.
    auto *info = new QFrame(this);
    info->setObjectName(QStringLiteral("information_info_bg_widget_name"));
    auto *infoColumn = new QVBoxLayout(info);
    infoColumn->setContentsMargins(scaled(20), 0, scaled(20), 0);
    infoColumn->setSpacing(0);
    for (int i = 0; i < InfoRowCount; ++i) {
        QHBoxLayout *line = row(0, scaled(4), 0, scaled(4), scaled(7));
        line->addSpacing(scaled(8));
        m_pLabels[i] = new CKxLineEdit(info);
        m_pLabels[i]->setFixedWidth(scaled(80));
        m_pLabels[i]->setStyleSheet(lineStyle("rgb(178,178,178)"));
        line->addWidget(m_pLabels[i]);
        // The address row gets a clickable label in place of a plain field. It is stored in the
        // same array, so the loops that set texts, styles and cursor positions treat it like the
        // other rows.
        if (i == Email) {
            auto *link = new CKXLinkLabel(info);
            connect(
                link, &CKXLinkLabel::anchorClicked, this, &CInformationDialog::Slot_anchorClicked);
            m_pValues[i] = link;
        } else {
            m_pValues[i] = new CKxLineEdit(info);
        }
        if (i == Department)
            m_pValues[i]->setMinimumWidth(scaled(330));
        m_pValues[i]->setStyleSheet(lineStyle("rgb(0,0,0)"));
        line->addWidget(m_pValues[i], 1);
        infoColumn->addLayout(line);
    }
    column->addWidget(info);
    column->addSpacing(scaled(25));

    auto *buttons = new QWidget(this);
    buttons->setStyleSheet(QStringLiteral("QWidget{background-color:rgba(247,251,255,0);}"));
    QHBoxLayout *buttonRow = row(0, 0, 0, 0, 0);
    buttons->setLayout(buttonRow);
    const int half = scaled(24) / 2;
    // The rectangle is only a carrier for four corner radii, not a position. With scaled(24) equal
    // to 24 each radius is 12, half the button height, which makes the ends round.
    const QRect radii(half, half, half, half);
    const CIMRosterModel *roster = CIMModels::GetInstance()->GetRosterModel();
    // Colour type 1 stands for a user who is already on the roster. That button gets no click
    // handler, so a friend can't be added again from here; retranslate reads the same type back to
    // choose the caption.
    const bool isFriend = roster && roster->findItemByUID(m_strJid);
    m_pFriendButton = new CUIPushButton(buttons, isFriend ? 1 : 0, 12, radii);
    m_pFriendButton->setFixedSize(scaled(120), scaled(24));
    if (!isFriend)
        connect(m_pFriendButton, &QAbstractButton::clicked, this, &CInformationDialog::onRefresh);
    m_pConversationButton = new CUIPushButton(buttons, 0, 12, radii);
    m_pConversationButton->setFixedSize(scaled(80), scaled(24));
    connect(
        m_pConversationButton, &QAbstractButton::clicked, this, &CInformationDialog::OnOpenSession);
    buttonRow->addStretch();
    buttonRow->addWidget(m_pFriendButton);
    buttonRow->addSpacing(scaled(10));
    buttonRow->addWidget(m_pConversationButton);
    buttonRow->addSpacing(scaled(10));
    buttonRow->addStretch();
    column->addWidget(buttons);
    column->addStretch();
    SetContentLayout(column, true, true);

    // Floats over the header band; placed on every resize.
    m_pChangePhotoButton = new CKxPushButton(this);
    // The picture comes in two sizes, chosen by the factor and not scaled further: 47 pixels above
    // a factor of 1, otherwise 31. Icon size and button size must stay equal to the chosen value.
    const bool big = KxClient::uiFactor() > 1;
    m_pChangePhotoButton->setIcon(QIcon(KxClient::skinPath(QStringLiteral(":/ChatDialog"),
        big ? QStringLiteral("/ChatDialog/changePhotoBtn2.png")
            : QStringLiteral("/ChatDialog/changePhotoBtn.png"))));
    const int icon = big ? 47 : 31;
    m_pChangePhotoButton->setIconSize(QSize(icon, icon));
    m_pChangePhotoButton->setFixedSize(icon, icon);
    m_pChangePhotoButton->SetButtonBGColor(VL_BTN_NORMAL, QStringLiteral("rgba(0,0,0,0)"), 0);
    m_pChangePhotoButton->SetButtonBorderColor(VL_BTN_NORMAL, QStringLiteral("rgba(0,0,0,0)"), 0);
    m_pChangePhotoButton->SetStyleToControl();
    connect(m_pChangePhotoButton, &QAbstractButton::clicked, this,
        &CInformationDialog::onHeadphotoClick);

    QFont lineFont(font);
    lineFont.setPixelSize(scaled(14));
    // Runs after all the rows exist, since findChildren only returns what has been created by
    // then. It covers the name, the account, the labels and the values in one go; a line edit
    // created below this loop would stay editable.
    for (CKxLineEdit *edit : findChildren<CKxLineEdit *>()) {
        edit->setReadOnly(true);
        edit->setTextMargins(0, 0, 0, 0);
        edit->setFont(lineFont);
    }
    retranslate();
    showDefaultPhoto();
    UpdateSkinColors();
}

// Reads the friend button's caption from its colour type, so the text follows whichever of the two
// buttons is in place. Needs all the widgets, as no pointer is tested.
void CInformationDialog::retranslate()
{
    for (int i = 0; i < InfoRowCount; ++i) {
        m_pLabels[i]->setText(tr_(kRowKeys[i]));
        // Setting a text leaves the cursor at its end, which scrolls a long one out of view on the
        // left. Moving it to 0 shows the beginning.
        m_pLabels[i]->setCursorPosition(0);
    }
    m_pSignButton->setToolTip(tr_("IDS_SIGN_PLEASE_INPUT_SIGN"));
    m_pChangePhotoButton->setToolTip(tr_("IDS_INFORMATION_CHANGE_PHOTO"));
    m_pConversationButton->setText(tr_("IDS_Initiate_Conversation"));
    m_pFriendButton->setText(tr_(
        m_pFriendButton->colorType() == 1 ? "IDS_ADDFRIEND_ALREADY_ADD" : "IDS_ADDFRIEND_TITLE"));
}

// Tests each pointer, so a call that comes before buildWindow has made a widget passes over it.
// The base class is updated last, whether or not the widgets exist.
void CInformationDialog::UpdateSkinColors()
{
    if (m_pFriendButton)
        m_pFriendButton->ApplySkinColors();
    if (m_pConversationButton)
        m_pConversationButton->ApplySkinColors();
    // Each arg call fills the lowest marker left, so the calls must follow the numbering. The
    // colour is set twice, by %1 and %4, and in a style sheet the later one counts: the text shows
    // in rgb(68,68,68), not in the white passed first.
    const QString sheet = QStringLiteral(
        "QLineEdit{background-color:rgb(0,0,0,0);border:0px;margin:0px 0 0px 0;color:%1; "
        "selection-background-color: %2;selection-color:%3;color:%4;  font-size:%5px; "
        "font-family:%6;}");
    const QString font = CSkinStyle::getFontName();
    if (m_pName)
        m_pName->setStyleSheet(sheet.arg(QStringLiteral("rgb(255,255,255)"),
            QStringLiteral("rgb(255,255,255)"), QStringLiteral("rgb(0,0,0)"),
            QStringLiteral("rgb(68,68,68)"), QString::number(scaled(20)), font));
    if (m_pAccount)
        m_pAccount->setStyleSheet(sheet.arg(QStringLiteral("rgb(255,255,255)"),
            QStringLiteral("rgb(255,255,255)"), QStringLiteral("rgb(0,0,0)"),
            QStringLiteral("rgb(68,68,68)"), QString::number(scaled(14)), font));
    CKxGeneralDialog::UpdateSkinColors();
}

// Gives an empty string when there is no account. An empty id must therefore not be taken for a
// match, which is why showUser tests jid for emptiness before comparing.
QString CInformationDialog::ownUserId() const
{
    const CUserAccount *account = CIMModels::GetInstance()->getUserAccount();
    return account ? account->getUserId() : QString();
}

void CInformationDialog::showUser(const QString &jid)
{
    m_strJid = jid;
    // Set before anything else, because the title and the visibility of four buttons depend on it.
    // Exactly one pair shows: signature and photo buttons for the own user, conversation and
    // friend buttons for others.
    m_bSelf = !jid.isEmpty() && jid == ownUserId();
    const QString title = tr_(m_bSelf ? "IDS_INFORMATION_SETTING" : "IDS_MENU_INFORMATION");
    setWindowTitle(title);
    SetTitle(title);
    // The answer comes back as a CIMVCardEvent, which HandleEvent matches against m_strJid; that
    // is why the member is set before the request goes out.
    if (CIMVCardModel *cards = CIMModels::GetInstance()->getVCardModel())
        cards->fetchUserVCardInfo(jid);
    m_pSignButton->setVisible(m_bSelf);
    m_pChangePhotoButton->setVisible(m_bSelf);
    fillFromCard(jid);
    setMinimumSize(scaled(508), scaled(640));
    m_pConversationButton->setVisible(!m_bSelf);
    m_pFriendButton->setVisible(!m_bSelf);
    update();
}

void CInformationDialog::showDefaultPhoto()
{
    CImageCache *cache = KxClient::imageCache();
    m_pHeadPhoto->SetImages(cache->getImage(CImageCache::OfflineHeadPhoto),
        cache->getImage(CImageCache::PortraitBorder));
}

// A file that is missing or can't be decoded gives a null image and ends in the default photo.
// Otherwise the picture is composed to the size of the photo widget, which buildWindow must have
// fixed by then.
void CInformationDialog::showPhotoFile(const QString &path)
{
    const QImage image = loadImageFile(path);
    if (image.isNull()) {
        showDefaultPhoto();
        return;
    }
    m_pHeadPhoto->SetImages(KxClient::composeHeadImage(image, m_pHeadPhoto->size(), true, false),
        KxClient::imageCache()->getImage(CImageCache::PortraitBorder));
}

void CInformationDialog::fillFromCard(const QString &jid)
{
    std::unique_ptr<CIMVCardParam> card = cachedCard(jid, true);
    if (!card) {
        m_pName->setText(jid);
        showDefaultPhoto();
        return;
    }
    if (card->photo().isEmpty())
        showDefaultPhoto();
    else
        showPhotoFile(card->photo());
    m_pName->setText(card->cn());
    m_pAccount->setText(CIMModels::removeAppkey(card->uid()));
    const bool big = KxClient::uiFactor() > 1;
    // Only the value 2 counts as female. An empty or non-numeric gender converts to 0 and so gets
    // the male icon, as every other number does.
    const bool female = card->gender().toInt() == 2;
    m_strSexIcon = female ? (big ? QStringLiteral("/ChatDialog/female_Normal2.png")
                                 : QStringLiteral("/ChatDialog/female_Normal.png"))
                          : (big ? QStringLiteral("/ChatDialog/male_Normal2.png")
                                 : QStringLiteral("/ChatDialog/male_Normal.png"));
    m_pSexIcon->setPixmap(
        QPixmap(KxClient::skinPath(QStringLiteral(":/ChatDialog"), m_strSexIcon)));
    // The order must match InfoRow, as position i goes to value field i. A swapped pair would show
    // under the wrong label without any error.
    const QString values[InfoRowCount] = { card->employeenumber(), card->positionname(),
        card->departmentname(), card->mail(), card->telephonenumber(), card->sipTel(),
        card->mobile(), card->velkaTel(), card->workAddr() };
    for (int i = 0; i < InfoRowCount; ++i)
        m_pValues[i]->setText(values[i]);
    // A card can arrive while the own user is typing. Its signature is then left out, so the
    // unfinished text isn't overwritten; the other fields are still refreshed.
    if (!m_bSignEditing)
        m_pSign->setPlainText(card->sign());
    for (CKxLineEdit *edit :
        { m_pName, m_pValues[JobNumber], m_pValues[Department], m_pValues[WorkAddress] })
        edit->setCursorPosition(0);
}

// Dispatches on the concrete event type, one branch per subscription. The events are not limited
// to this window's user, so each branch first checks that the content concerns m_strJid or, for an
// uploaded photo, the own user.
void CInformationDialog::HandleEvent(CIMEvent *event)
{
    if (const auto *cards = eventAs<CIMVCardEvent>(event)) {
        for (const CIMVCardParam &card : cards->getUserInfo()) {
            if (card.uid() != m_strJid)
                continue;
            // Refilling puts the bare number into the mobile row. The area is then asked for
            // again, and the CIMPhoneAreaGotEvent branch below adds it when the answer comes.
            fillFromCard(m_strJid);
            std::unique_ptr<CIMVCardParam> cached = cachedCard(m_strJid, false);
            CIMUserHandler *users = CIMBussHandlers::GetInstance()->GetUserHandler();
            if (cached && users && !cached->mobile().isEmpty())
                users->getPhoneNumberArea(cached->mobile());
        }
    } else if (const auto *added = eventAs<CIMRosterRosterAddedEvent>(event)) {
        if (added->getRosterId() == m_strJid)
            setFriendAdded();
    } else if (const auto *uploaded = eventAs<CIMUserPortraitUploadedEvent>(event)) {
        // Three things must hold: the upload succeeded, this window shows the own user, and the
        // upload was that user's. An empty path then means the default photo.
        if (uploaded->getErrorCode() != 0 || !m_bSelf || uploaded->getUID() != ownUserId())
            return;
        if (uploaded->getPortraiPath().isEmpty())
            showDefaultPhoto();
        else
            showPhotoFile(uploaded->getPortraiPath());
        update();
    } else if (const auto *area = eventAs<CIMPhoneAreaGotEvent>(event)) {
        std::unique_ptr<CIMVCardParam> card = cachedCard(m_strJid, false);
        // Chat windows ask for areas too: only the answer for this card's number counts.
        if (!card || card->mobile().isEmpty()
            || QString::fromStdString(area->getPhone()) != card->mobile())
            return;
        const QString city = QString::fromStdString(area->getCity());
        const QString province = QString::fromStdString(area->getProvince());
        if (city.isEmpty() && province.isEmpty())
            return;
        // The card's number is written anew with the area behind it, so a repeated answer doesn't
        // append twice. Number 5550100 with province P and city C becomes 5550100(P,C).
        m_pValues[Mobile]->setText(QStringLiteral("%1(%2,%3)").arg(card->mobile(), province, city));
    }
}

// Does nothing when the already-added button is in place, so a repeated roster event is harmless.
void CInformationDialog::setFriendAdded()
{
    if (m_pFriendButton->colorType() == 1)
        return;
    // Deleting the widget also takes it out of its layout. The row then begins with the stretch at
    // 0, so inserting at 1 puts the new button where the old one was, before the spacing and the
    // conversation button.
    delete m_pFriendButton;
    // The colour type is fixed at construction: the already-added button replaces the other.
    const int half = scaled(24) / 2;
    m_pFriendButton = new CUIPushButton(
        m_pConversationButton->parentWidget(), 1, 12, QRect(half, half, half, half));
    m_pFriendButton->setFixedSize(scaled(120), scaled(24));
    // The cast relies on buildWindow having given this container a QHBoxLayout. If the row ever
    // gets another kind of layout, this line must change with it.
    auto *buttonRow = static_cast<QHBoxLayout *>(m_pConversationButton->parentWidget()->layout());
    buttonRow->insertWidget(1, m_pFriendButton);
    m_pFriendButton->setText(tr_("IDS_ADDFRIEND_ALREADY_ADD"));
    m_pFriendButton->setVisible(!m_bSelf);
    m_pFriendButton->ApplySkinColors();
}

void CInformationDialog::onUpdate()
{
    // Only an edit the own user started with the signature button is committed, and only a
    // changed text: a click in and out of the field sends nothing.
    if (!m_bSelf || !m_bSignEditing)
        return;
    // Cleared before anything else happens. Enter and the loss of focus both lead here, and a
    // message box may take the focus while this method is still running; the second call then
    // stops at the test above.
    m_bSignEditing = false;
    const QString text = m_pSign->toPlainText();
    m_pSign->setStyleSheet(QString::fromLatin1(kReadOnlySign));
    m_pSign->setReadOnly(true);
    if (text == m_strSignBeforeEdit)
        return;
    if (text.length() > MaxSignLength)
        ShowMessageBox(QString(),
            tr_("IDS_PROMPT_USERSIGN_TOOLONG")
                .replace(QStringLiteral("%1"), QString::number(MaxSignLength)),
            this, 0, 0, scaled(344), scaled(178));
    CIMUserHandler *users = CIMBussHandlers::GetInstance()->GetUserHandler();
    if (users)
        users->updateUserSign(m_strJid, text);
    else
        qCWarning(lcKxMainWindow) << "no user handler: the signature is not uploaded";
}

// Despite its name this commits the edit: leaving the field has the same effect as pressing Enter.
void CInformationDialog::EditCancel(CKxTextEdit *)
{
    onUpdate();
}

void CInformationDialog::SLOT_OnsignEditBtnClick()
{
    if (!m_bSelf)
        return;
    m_bSignEditing = true;
    // The text is kept before the field opens for typing, so that onUpdate can tell a real change
    // from an edit that left it as it was.
    m_strSignBeforeEdit = m_pSign->toPlainText();
    m_pSign->setStyleSheet(QStringLiteral("QTextEdit { background-color : "
                                          "rgba(255,255,255,255); border-width:1px;border-style: "
                                          "solid;border-color:%1; }")
                               .arg(QStringLiteral("rgb(174, 179, 186)")));
    m_pSign->setReadOnly(false);
    m_pSign->setFocus();
}

// Hands over the path of the cached photo, or that of the default picture when there is no card or
// no photo, so the path given starts from what the window shows.
void CInformationDialog::onHeadphotoClick()
{
    std::unique_ptr<CIMVCardParam> card = cachedCard(m_strJid, true);
    QString path = card ? card->photo() : QString();
    if (path.isEmpty())
        path = KxClient::skinPath(
            QStringLiteral(":/Contacts"), QStringLiteral("/contacts/default_headphoto_big.png"));
    if (IMainWindowOps *main = IMainWindowOps::installed())
        main->showChangeHeadPhotoDialog(path);
}

// Only asks for the friend to be added. The button stays as it is until a
// CIMRosterRosterAddedEvent with this id reaches HandleEvent and setFriendAdded swaps it.
void CInformationDialog::onRefresh()
{
    if (IMainWindowOps *main = IMainWindowOps::installed())
        main->addFriend(m_strJid);
}

// Opens the chat between this user and the own one, then closes the window; it closes even when no
// main window is installed.
void CInformationDialog::OnOpenSession()
{
    if (IMainWindowOps *main = IMainWindowOps::installed())
        main->openChatDialog(m_strJid, ownUserId(), 0, 0);
    reject();
}

void CInformationDialog::Slot_anchorClicked(const QString &strText)
{
    if (!strText.isEmpty())
        CAppInstance::GetInstance()->sendMail(QStringList { strText });
}

void CInformationDialog::resizeEvent(QResizeEvent *event)
{
    CKxGeneralDialog::resizeEvent(event);
    // The button is made near the end of buildWindow, so an earlier resize finds a null pointer
    // and only the base part runs. It belongs to no layout; at a width of 508 it goes to x 396, y
    // 144.
    if (m_pChangePhotoButton)
        m_pChangePhotoButton->move(width() - 112, 144);
}

bool CInformationDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_pSign && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            onUpdate();
            // Returning true swallows the key, which keeps a line break out of the signature. This
            // holds for the numeric pad's Enter too, and outside an edit, where onUpdate returns
            // at once.
            return true;
        }
    }
    if (event->type() == QEvent::LanguageChange && watched == this)
        retranslate();
    return CKxGeneralDialog::eventFilter(watched, event);
}
