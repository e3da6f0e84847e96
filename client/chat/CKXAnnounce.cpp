/*
 * Fills a panel with a group's announcement, or with a prompt when there is none. The text is read
 * from the group model when the panel is built and again on bulletin events; when the model has
 * nothing to show at the start, or a bulletin was removed, the newest one is asked for and the
 * answer comes back as another event. The text edit holds the panel's state: which of the two
 * views shows and what the editor opens with are both worked out from its text, so a change of
 * text has to be followed by a view update.
 */
#include "chat/CKXAnnounce.h"

#include "chat/ChatLog.h"
#include "controls/CKxLabel.h"
#include "controls/CKxPushButton.h"
#include "dialogs/CBulletinEditDlg.h"
#include "foundation/CKxTextEdit.h"
#include "foundation/CSkinStyle.h"
#include "foundation/ClientGlobals.h"
#include "foundation/ClientServices.h"
#include "foundation/Localizer.h"
#include "models/hub/CIMModels.h"
#include "models/people/CIMGroupModel.h"
#include "runtime/IMEventType.h"
#include "runtime/registry/CIMBussHandlers.h"
#include "session/teamservices/CIMGroupBulletinHandler.h"
#include "teams/CTeamParam.h"
#include "teams/TeamEvents.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

// Compared against a whole text, so an announcement that merely contains these characters is still
// shown.
const QString CKXAnnounce::EmptyMarker = QStringLiteral("$$EMPTY$$");

namespace {

QString translated(const char *key)
{
    return Localizer::GetInstance()->Translate(QString::fromLatin1(key));
}

QString skin(const char *file)
{
    return KxClient::skinPath(QStringLiteral(":/ChatDialog"), QString::fromLatin1(file));
}

// The group model's announcement of the group; empty for a group it does not know.
QString announcementOf(const QString &groupId)
{
    // The lookup fills this object, which is read only after the lookup has succeeded.
    CTeamParam team;
    CIMModels *models = CIMModels::GetInstance();
    CIMGroupModel *groups = models ? models->GetGroupModel() : nullptr;
    // Without the models the group counts as unknown, so callers get an empty text and end up
    // showing the prompt.
    if (!groups || !groups->findGroupByID(groupId, team))
        return QString();
    return QString::fromStdString(team.getAnnouncement());
}

// Trims before comparing: "  $$EMPTY$$ " and a lone line break both count as no announcement,
// while "$$EMPTY$$ news" is shown.
bool isNoAnnouncement(const QString &text)
{
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() || trimmed == CKXAnnounce::EmptyMarker;
}

// The group id an event of the bulletin kinds carries; empty for any other event.
QString groupIdOf(CIMEvent *event)
{
    // The id is read from the concrete event class, so a newly subscribed kind needs its own
    // branch here; without one its id comes out empty and HandleEvent drops the event.
    if (auto *added = dynamic_cast<CIMGroupBulletinAddedEvent *>(event))
        return QString::fromStdString(added->getGroupId());
    if (auto *updated = dynamic_cast<CIMGroupBulletinUpdatedEvent *>(event))
        return QString::fromStdString(updated->getGroupId());
    if (auto *removed = dynamic_cast<CIMGroupBulletinRemovedEvent *>(event))
        return QString::fromStdString(removed->getGroupId());
    if (auto *list = dynamic_cast<CIMGroupBulletinGetListEvent *>(event))
        return QString::fromStdString(list->getGroupId());
    return QString();
}

} // namespace

CKXAnnounce::CKXAnnounce(const QString &groupId, const QString &ownId, QWidget *parent)
    : QFrame(parent)
    , m_strGroupId(groupId)
{
    Q_UNUSED(ownId);
    using KxClient::scaled;
    const QString fontName = CSkinStyle::getFontName();
    setStyleSheet(
        QStringLiteral("QFrame { background-color: %1;}").arg(CSkinStyle::getBackgroundColor()));
    auto *mainLayout = new QVBoxLayout(this);
    mainLayout->setContentsMargins(0, 0, 0, 0);
    mainLayout->setSpacing(0);

    m_pTitleFrame = new QFrame(this);
    m_pTitleFrame->setFixedHeight(scaled(22));
    // applySkinColors builds its selector from this name, so it has to be set before that call.
    m_pTitleFrame->setObjectName(QStringLiteral("announcetitleframe"));
    auto *titleLayout = new QHBoxLayout(m_pTitleFrame);
    titleLayout->setContentsMargins(scaled(10), scaled(6), scaled(7), 0);
    titleLayout->setSpacing(0);
    m_pTitleLabel = new CKxLabel(m_pTitleFrame);
    QFont titleFont(fontName);
    titleFont.setPixelSize(scaled(13));
    m_pTitleLabel->setFont(titleFont);
    m_pTitleLabel->setText(translated("IDS_ANNOUNCE_TITLE"));
    m_pTitleLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    titleLayout->addWidget(m_pTitleLabel, 0, Qt::AlignLeft);

    auto *textRow = new QHBoxLayout;
    textRow->setContentsMargins(scaled(10), 0, 0, 0);
    m_pAnnounceEdit = new CKxTextEdit(this);
    m_pAnnounceEdit->setContentsMargins(0, 0, 0, 0);
    m_pAnnounceEdit->setAlignment(Qt::AlignTop);
    m_pAnnounceEdit->setFrameShape(QFrame::NoFrame);
    // The same height as the prompt frame, so swapping the two does not move what lies below.
    m_pAnnounceEdit->setFixedHeight(scaled(28) + scaled(45));
    m_pAnnounceEdit->setReadOnly(true);
    m_pAnnounceEdit->setAcceptRichText(false);
    textRow->addWidget(m_pAnnounceEdit, 0, Qt::AlignTop);
    // Touches the title frame and the edit, so both must exist by now.
    applySkinColors();

    // The server's text, shown as it stands: markup in it is the announcement's words.
    const QString announcement = announcementOf(m_strGroupId);
    if (!announcement.isEmpty() && announcement != EmptyMarker)
        m_pAnnounceEdit->setPlainText(announcement);
    else
        requestBulletinList();

    m_pEditBtn = new CKxPushButton(m_pTitleFrame);
    m_pEditBtn->setContentsMargins(0, 0, 0, 0);
    m_pEditBtn->setIcon(QIcon(skin("/ChatDialog/AnnounceEditBtn_Over.png")));
    // Without a normal-state background and border the style sheet leaves a dark native face.
    m_pEditBtn->SetButtonBGColor(VL_BTN_NORMAL, QStringLiteral("rgba(0,0,0,0)"), 0);
    m_pEditBtn->SetButtonBorderColor(VL_BTN_NORMAL, QStringLiteral("rgba(0,0,0,0)"), 1);
    m_pEditBtn->SetButtonBorderColor(VL_BTN_HOVER, QStringLiteral("rgba(174, 179, 186,255)"), 1);
    m_pEditBtn->setIconSize(QSize(scaled(11), scaled(12)));
    // The margins of 6 and 4 pixels are not scaled: where scaled() doubles, the icon is 22 by 24
    // and the button 28 by 28.
    m_pEditBtn->setFixedSize(scaled(11) + 6, scaled(12) + 4);
    m_pEditBtn->SetStyleToControl();
    titleLayout->addWidget(m_pEditBtn, 0, Qt::AlignRight);
    connect(m_pEditBtn, &QAbstractButton::clicked, this, &CKXAnnounce::SLOT_OnAnnounceBtnClick);
    mainLayout->addWidget(m_pTitleFrame);

    m_pPromptFrame = new QFrame(this);
    m_pPromptFrame->setFixedHeight(scaled(28) + scaled(45));
    m_pPromptFrame->setFrameShape(QFrame::NoFrame);
    m_pPromptFrame->setObjectName(QStringLiteral("announcecontentframe"));
    auto *promptLayout = new QVBoxLayout(m_pPromptFrame);
    promptLayout->setContentsMargins(0, 0, 0, scaled(5));
    promptLayout->setSpacing(0);
    auto *promptPicture = new CKxLabel(m_pPromptFrame);
    promptPicture->setPixmap(QPixmap(skin("/ChatDialog/announce_prompt.png")));
    promptLayout->addWidget(promptPicture, 0, Qt::AlignHCenter);
    auto *promptText = new CKxLabel(m_pPromptFrame);
    QFont promptFont(fontName);
    promptFont.setPixelSize(KxClient::skinStyle()->getFontSize());
    promptText->setFont(promptFont);
    promptText->setText(translated("IDS_ANNOUNCE_NOANNOUNCE_TIPS"));
    promptLayout->addWidget(promptText, 0, Qt::AlignHCenter);

    mainLayout->addSpacing(scaled(6));
    mainLayout->addLayout(textRow);
    // The edit and the prompt sit one below the other in the same layout; a hidden widget takes no
    // room, so the visible one closes the gap.
    mainLayout->addWidget(m_pPromptFrame, 0, Qt::AlignHCenter);
    m_pPromptFrame->hide();

    updateAnnouncementView();
    // Subscribed after the widgets are built, because HandleEvent changes the edit and the prompt
    // frame.
    subscribeEvent(IMEVENT_GROUP_BULLETIN_ADDED);
    subscribeEvent(IMEVENT_GROUP_BULLETIN_REMOVED);
    subscribeEvent(IMEVENT_GROUP_BULLETIN_UPDATED);
    subscribeEvent(IMEVENT_GROUP_BULLETIN_GET_LIST);
}

CKXAnnounce::~CKXAnnounce() = default;

// Hides the button altogether instead of greying it out.
void CKXAnnounce::SetEableEditAnnounce(bool bEnable)
{
    m_pEditBtn->setVisible(bEnable);
}

// Reads the model, not the event, so the model must already hold the new text. The marker may land
// in the edit here; the view update then hides the edit.
void CKXAnnounce::refreshAnnouncement()
{
    m_pAnnounceEdit->setPlainText(announcementOf(m_strGroupId));
    m_pAnnounceEdit->setReadOnly(true);
    updateAnnouncementView();
}

// Shows exactly one of the edit and the prompt, judged by the edit's present text.
void CKXAnnounce::updateAnnouncementView()
{
    const bool none = isNoAnnouncement(m_pAnnounceEdit->toPlainText());
    m_pPromptFrame->setVisible(none);
    m_pAnnounceEdit->setVisible(!none);
}

void CKXAnnounce::applySkinColors()
{
    // The panel's own sheet matches every QFrame inside it; this rule by object name is more
    // specific and keeps the title row transparent.
    m_pTitleFrame->setStyleSheet(
        QStringLiteral("QFrame#%1 { background-color: %2; }")
            .arg(m_pTitleFrame->objectName(), QStringLiteral("rgba(0,0,0,0)")));
    // Placeholders are filled by number, not by place in the text: the last argument is %4, the
    // background that stands first.
    m_pAnnounceEdit->setStyleSheet(
        QStringLiteral(
            "QTextEdit {background-color: %4; color:%1;  font-size:%2px; font-family:%3;}")
            .arg(QStringLiteral("#666666"))
            .arg(KxClient::scaled(12))
            .arg(CSkinStyle::getFontName(), QStringLiteral("rgba(0,0,0,0)")));
}

void CKXAnnounce::HandleEvent(CIMEvent *pEvent)
{
    // An event of another kind gives an empty id, which would equal the id of a panel without a
    // group; the last test stops that match.
    if (!pEvent || groupIdOf(pEvent) != m_strGroupId || m_strGroupId.isEmpty())
        return;
    if (dynamic_cast<CIMGroupBulletinRemovedEvent *>(pEvent)) {
        // The removed one may not have been the newest: the list's answer tells what is left.
        requestBulletinList();
        return;
    }
    // Added, updated and list events end here. Nothing is requested on this path, so the list's
    // answer after a removal cannot start another request.
    refreshAnnouncement();
}

// refreshAnnouncement can leave the marker in the hidden edit; this keeps it from turning up as
// text in the editor.
QString CKXAnnounce::editorText() const
{
    const QString text = m_pAnnounceEdit->toPlainText();
    return text == EmptyMarker ? QString() : text;
}

// Hands over the text as it stands at the click and ignores the dialog's result.
void CKXAnnounce::SLOT_OnAnnounceBtnClick()
{
    // The editor publishes by itself; the panel changes with the bulletin event that follows.
    CBulletinEditDlg editor(m_strGroupId, editorText());
    editor.exec();
}

// Returns before the answer is there; that arrives as a list event. A missing handler or a return
// of 0 is only logged, and the panel stays as it is.
void CKXAnnounce::requestBulletinList()
{
    CIMBussHandlers *handlers = CIMBussHandlers::GetInstance();
    CIMGroupBulletinHandler *bulletins = handlers ? handlers->GetGroupBulletinHandler() : nullptr;
    if (!bulletins || bulletins->getBulletinList(m_strGroupId, 1, 1) == 0)
        qCWarning(lcKxChat) << "the announcement of" << m_strGroupId << "could not be asked for";
}
