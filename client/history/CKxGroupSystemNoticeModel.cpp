/*
 * Turns stored team messages into cards for the notices window. The reload pass walks the messages
 * in list order, parses each JSON body with a class picked by sub-type, and works out the card's
 * state from the user's own id, the present team membership and messages further up the list. That
 * state is derived anew on every reload instead of being read from the message, so the same
 * message can give a different card once membership has changed. Cards are compared with rows
 * already appended, which makes the order of the list matter.
 */
#include "history/CKxGroupSystemNoticeModel.h"

#include "foundation/ClientServices.h"
#include "history/HistoryLog.h"
#include "models/hub/CIMModels.h"
#include "models/people/CIMGroupModel.h"
#include "store/CUserAccount.h"
#include "store/messages/CMessageItem.h"
#include "teams/CTeamMemberParam.h"
#include "teams/TeamNotices.h"

#include <QSize>

#include <memory>

namespace {

QString text(const std::string &value)
{
    return QString::fromStdString(value);
}

QString personName(const QString &id)
{
    return CIMModels::GetInstance()->getDisplayNameByJID(id, JID_TYPE_USER, false, true);
}

// Without a group model this answers false, so an invitation then stays pending instead of showing
// as joined. The member record filled by the lookup is thrown away; just the yes or no counts.
bool isMember(const QString &teamId, const QString &person)
{
    CIMGroupModel *groups = CIMModels::GetInstance()->GetGroupModel();
    CTeamMemberParam member;
    return groups && groups->findGroupMember(teamId, person, member);
}

// Whether an earlier stored notice of sub-type 5 names the person and team.
bool leftBefore(
    const QList<CMessageItem *> &messages, int before, const QString &teamId, const QString &person)
{
    // Earlier means a lower index in the list, not an older time stamp: for the message at index
    // 4, indexes 0 to 3 are searched. Messages of sub-type 5 get no card in reload and matter only
    // here.
    for (int i = 0; i < before; ++i) {
        const CMessageItem *m = messages.at(i);
        if (m->m_nType != 2 || m->m_nSubType != 5)
            continue;
        CMessageTeamLeave body;
        if (body.getFromJsonString(m->m_strBody.toStdString()) && text(body.getFrom()) == person
            && text(body.getTeamId()) == teamId)
            return true;
    }
    return false;
}

} // namespace

bool CKxGroupSystemNoticeItem::isTeamCard() const
{
    return m_nState == TeamDismissed || m_nState == LeftTeam || m_nState == Joined
        || m_nState == RejectedMe;
}

CKxGroupSystemNoticeModel::CKxGroupSystemNoticeModel(QObject *parent)
    : QStandardItemModel(parent)
{
}

QVariant CKxGroupSystemNoticeModel::data(const QModelIndex &index, int role) const
{
    // Answered here for all rows, so the items carry no size of their own.
    if (role == Qt::SizeHintRole)
        return QSize(KxClient::scaled(400), KxClient::scaled(150));
    return QStandardItemModel::data(index, role);
}

Qt::ItemFlags CKxGroupSystemNoticeModel::flags(const QModelIndex &index) const
{
    return QStandardItemModel::flags(index);
}

CKxGroupSystemNoticeItem *CKxGroupSystemNoticeModel::notice(int row) const
{
    // The cast is unchecked and holds because reload appends nothing but CKxGroupSystemNoticeItem.
    // Another item class in column 0 would break it. A row out of range gives null.
    return static_cast<CKxGroupSystemNoticeItem *>(item(row));
}

CKxGroupSystemNoticeItem *CKxGroupSystemNoticeModel::notice(const QModelIndex &index) const
{
    return index.isValid() ? notice(index.row()) : nullptr;
}

void CKxGroupSystemNoticeModel::reload(const QList<CMessageItem *> &messages)
{
    // This deletes the old items, so a pointer obtained from notice() before a reload must not be
    // used after it.
    clear();
    CUserAccount *account = CIMModels::GetInstance()->getUserAccount();
    const QString me = account ? account->getUserId() : QString();
    const QString myName = account ? account->getDisplayName() : QString();
    for (int i = 0; i < messages.size(); ++i) {
        const CMessageItem *m = messages.at(i);
        const int sub = m->m_nSubType;
        if (m->m_nType != 2
            || (sub != 1 && sub != 2 && sub != 3 && sub != 11 && sub != 18 && sub != 19))
            continue;
        auto row = std::make_unique<CKxGroupSystemNoticeItem>();
        std::unique_ptr<CMessageTeamNamedNotice> body;
        // The filter above leaves sub-type 19 alone for the default branch. A sub-type added to
        // the filter needs its own case here and its own state below, or it would be parsed as an
        // accepted invitation.
        switch (sub) {
        case 1:
            body = std::make_unique<CMessageTeamInvite>();
            break;
        case 2:
            body = std::make_unique<CMessageTeamApply>();
            break;
        case 3:
            body = std::make_unique<CMessageTeamReject>();
            break;
        case 11:
            body = std::make_unique<CMessageTeamDismissed>();
            break;
        case 18:
            body = std::make_unique<CMessageTeamLeave>();
            break;
        default:
            body = std::make_unique<CMessageTeamInviteAccept>();
            break;
        }
        if (body->getFromJsonString(m->m_strBody.toStdString())) {
            row->m_strTeamId = text(body->getTeamId());
            row->m_strTeamName = text(body->getTeamName());
            const QString person = text(body->getFrom());
            // Body classes that are not operated notices give null here, and op then stays empty.
            const auto *operated = dynamic_cast<CMessageTeamOperatedNotice *>(body.get());
            const QString op = operated ? text(operated->getOperator()) : QString();
            // These two cards are about the user, so the sender named in the body is not used.
            if (sub == 18 || sub == 11) {
                row->m_strPersonId = me;
                row->m_strPersonName = myName;
                row->m_nState = sub == 18 ? LeftTeam : TeamDismissed;
            } else {
                row->m_strPersonId = person;
                row->m_strPersonName = personName(person);
                // The user as the rejected person is tested before the user as operator: if both
                // ids are the user's, the state is RejectedMe. An accepted invitation counts as
                // the user's own when either id matches. Invitations and applications carry no
                // answer, so it is inferred: an invitee who is now a member has joined, and an
                // applicant who is a member, or whose leaving stands further up the list, is taken
                // as agreed.
                if (sub == 3)
                    row->m_nState = person == me ? RejectedMe
                        : op == me               ? RejectedByMe
                                                 : RejectedByOther;
                else if (sub == 19)
                    row->m_nState = person == me || op == me ? AgreedByMe : AgreedByOther;
                else if (sub == 1)
                    row->m_nState = isMember(row->m_strTeamId, person) ? Joined : InvitePending;
                else
                    row->m_nState = isMember(row->m_strTeamId, person)
                            || leftBefore(messages, i, row->m_strTeamId, person)
                        ? AgreedByMe
                        : RequestPending;
            }
        } else {
            // The row is still appended with its default state TeamDismissed (1), which lies
            // outside the range 4 to 10 tested below, so it never hides a later card.
            qCWarning(lcKxHistory, "a team notice whose body does not read is shown empty");
        }
        // The first card for a team and person wins and later ones are dropped: after a pending
        // application at index 0, a rejection of the same person and team at index 3 adds no row.
        // The range test relies on the enum's numbering; states 1 to 3 hide nothing.
        if (sub == 1 || sub == 2 || sub == 3 || sub == 19) {
            bool shown = false;
            for (int r = 0; r < rowCount() && !shown; ++r) {
                const CKxGroupSystemNoticeItem *earlier = notice(r);
                shown = earlier->m_nState >= RequestPending && earlier->m_nState <= InvitePending
                    && earlier->m_strTeamId == row->m_strTeamId
                    && earlier->m_strPersonId == row->m_strPersonId;
            }
            if (shown)
                continue;
        }
        row->m_strTime = m->m_strStamp;
        row->setEditable(false);
        // The model takes ownership here; a row skipped above is freed by its unique_ptr.
        appendRow(row.release());
    }
}
