/*
 * Splits the members named by one stored message into an unread grid and a read grid inside a
 * scrolling dialog. The constructor sets up the scroll area and an empty content widget, then
 * loads the message once. Loading decides from the counts which sections exist, fills them, and
 * sizes the content from the grids after they are laid out. The section labels are written from
 * the stored counts, so a language change can rewrite them without reading the message again.
 */
#include "history/CMessageConfirm.h"

#include "directory/org/CIMVCardModel.h"
#include "directory/types/CIMVCardParam.h"
#include "foundation/CSkinStyle.h"
#include "foundation/ClientServices.h"
#include "foundation/Localizer.h"
#include "history/CShowMessageList.h"
#include "models/hub/CIMModels.h"
#include "shell/CAppInstance.h"
#include "store/CMessageHistoryManager.h"
#include "store/CUserAccount.h"
#include "store/messages/CMessageItem.h"

#include <QEvent>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include <memory>

namespace {

QString translated(const QString &key)
{
    return Localizer::GetInstance()->Translate(key);
}

// Falls back to the skin's default picture when there is no vCard model, no card or an empty photo
// path. The card is owned here and freed on return.
QString memberPhoto(const QString &id)
{
    if (CIMVCardModel *cards = CIMModels::GetInstance()->getVCardModel()) {
        std::unique_ptr<CIMVCardParam> card(cards->getUserVCardInfo(id, false));
        if (card && !card->photo().isEmpty())
            return card->photo();
    }
    return CAppInstance::GetInstance()->getSkinPath(
        QStringLiteral(":/Contacts"), QStringLiteral("/contacts/default_headphoto_1.png"));
}

} // namespace

CMessageConfirm::CMessageConfirm(const QString &msgId, QWidget *parent)
    : CKxGeneralDialog(KX_SYSTEM_BUTTON_CLOSE, parent, KxClient::scaled(330), KxClient::scaled(330),
        QString(), true, KxClient::scaled(30), 0, 0, true)
    , m_strMsgId(msgId)
{
    using KxClient::scaled;
    const QString title = translated(QStringLiteral("IDS_MESSAGE_READLIST"));
    SetTitle(title);
    setWindowTitle(title);

    auto *layout = new QVBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_pScroll = new QScrollArea(this);
    m_pScroll->setStyleSheet(
        QStringLiteral(" QScrollArea { background-color: rgba(255,255,255,0);} "));
    m_pScroll->setFrameShape(QFrame::NoFrame);
    m_pScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pScroll->setGeometry(0, 0, scaled(330), scaled(330));
    // Created without a parent; setWidget below passes its ownership to the scroll area.
    m_pContent = new QWidget;
    m_pContent->setStyleSheet(
        QStringLiteral(" QWidget { background-color: rgba(255,255,255,0);} "));
    m_pContent->setContentsMargins(0, 0, 0, 0);
    m_pContent->setFixedWidth(scaled(330 - 20));
    m_pScroll->setWidget(m_pContent);
    layout->addWidget(m_pScroll);
    SetContentLayout(layout, true, true);

    retranslateUi();
    loadReadList(msgId);
}

CMessageConfirm::~CMessageConfirm() = default;

void CMessageConfirm::loadReadList(const QString &msgId)
{
    CUserAccount *account = CIMModels::GetInstance()->getUserAccount();
    if (!account)
        return;
    const std::unique_ptr<CMessageItem> item(
        account->getMessageHistoryManager()->getMessageHistoryItem(msgId));
    // Without the stored message the dialog stays open with no sections and both counts at zero.
    if (!item)
        return;
    const int read = item->getReadedMemberCounts();
    // Unread is the remainder: 5 named members of whom 2 have read leave 3 unread.
    const int unread = item->getAtMemberCounts() - read;
    buildSections(read > 0, unread > 0);
    for (const QString &id : item->m_listAtMembers) {
        const bool isRead = item->m_listReadedMembers.contains(id, Qt::CaseSensitive);
        CShowMessageList *grid = isRead ? m_pReadList : m_pUnreadList;
        // A grid is null when its count was not positive, so a member that sorts into it is left
        // out.
        if (!grid)
            continue;
        grid->addMember(
            CIMModels::GetInstance()->getDisplayNameByJID(id, JID_TYPE_UNKNOWN, false, true),
            memberPhoto(id));
    }
    m_nReadCount = read;
    m_nUnreadCount = unread;
    retranslateUi();
    // The base height stands for what is not grid: labels, spacings and margins. At a UI factor of
    // 1, two grids of one row each give 160 + 80 + 80 = 320.
    int height = KxClient::scaled(160);
    for (CShowMessageList *grid : { m_pUnreadList, m_pReadList }) {
        if (grid) {
            // Must come before height() is read, as it fixes the grid's height to its rows.
            grid->relayout();
            height += grid->height();
        }
    }
    m_pContent->setFixedHeight(height);
}

void CMessageConfirm::buildSections(bool hasRead, bool hasUnread)
{
    using KxClient::scaled;
    // Installs the content widget's layout, so this runs once per dialog; a widget takes only one
    // layout.
    auto *layout = new QVBoxLayout(m_pContent);
    QFont font;
    font.setFamily(CSkinStyle::getFontName());
    font.setPixelSize(KxClient::skinStyle()->getFontSize());
    // Takes the member pointers by reference, so each call fills in the label and grid of its own
    // section.
    const auto section = [&](QLabel *&label, CShowMessageList *&grid) {
        label = new QLabel(m_pContent);
        label->setFont(font);
        label->setTextFormat(Qt::PlainText);
        layout->addWidget(label);
        layout->addSpacing(scaled(14));
        grid = new CShowMessageList(m_pContent);
        grid->setFixedWidth(scaled(330 - 20));
        layout->addWidget(grid);
    };
    if (hasUnread) {
        section(m_pUnreadLabel, m_pUnreadList);
        layout->addSpacing(scaled(26));
    }
    if (hasRead)
        section(m_pReadLabel, m_pReadList);
    // Takes up surplus height, keeping the sections at the top.
    layout->addStretch();
}

void CMessageConfirm::retranslateUi()
{
    // Null until buildSections has made the section, as during the constructor's own call.
    if (m_pUnreadLabel)
        m_pUnreadLabel->setText(translated(QStringLiteral("IDS_MESSAGE_UNREAD"))
            + QStringLiteral("(%1)").arg(m_nUnreadCount));
    if (m_pReadLabel)
        m_pReadLabel->setText(translated(QStringLiteral("IDS_MESSAGE_READ"))
            + QStringLiteral("(%1)").arg(m_nReadCount));
}

void CMessageConfirm::changeEvent(QEvent *event)
{
    CKxGeneralDialog::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
}
