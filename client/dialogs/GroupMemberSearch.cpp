/*
 * Searches the members of a group by name, pinyin or account and appends each hit to two lists,
 * account and name at the same position. That pairing holds only if the caller passes lists of
 * equal length.
 */
#include "dialogs/GroupMemberSearch.h"

#include "models/hub/CIMModels.h"
#include "models/people/CIMGroupModel.h"
#include "runtime/CUtil.h"
#include "teams/CTeamMemberParam.h"

namespace {

// At most this many members come back for an empty key.
constexpr int kMembersWhenEmpty = 6;

} // namespace

void findGroupMembers(QStringList &accounts, const QString &groupJid, const QString &key,
    bool allWhenEmpty, QStringList &names, bool personNames)
{
    CIMModels *models = CIMModels::GetInstance();
    CIMGroupModel *groups = models->GetGroupModel();
    if (!groups || (key.isEmpty() && !allWhenEmpty))
        return;
    QList<CTeamMemberParam> members;
    groups->getGroupMembers(groupJid, members);
    const QString upperKey = key.toUpper();
    const JID_TYPE type = personNames ? JID_TYPE_USER : JID_TYPE_UNKNOWN;
    for (const CTeamMemberParam &member : members) {
        const QString account = QString::fromStdString(member.getAccount());
        const QString name = models->getDisplayNameByJID(account, type, false, true);
        // A member without a display name is skipped before anything else, so it can neither be
        // found by account nor use up one of the six places.
        if (name.isEmpty())
            continue;
        if (key.isEmpty()) {
            accounts.append(account);
            names.append(name);
            // The size includes what the caller's list already held: with two entries in it, four
            // members are added.
            if (accounts.size() >= kMembersWhenEmpty)
                return;
            continue;
        }
        QString full, initials;
        // Pinyin is generated only here, for a key that is not empty.
        CUtil::genPinYin(name, full, initials, true);
        if (name.toUpper().contains(upperKey) || full.toUpper().contains(upperKey)
            || initials.toUpper().contains(upperKey) || account.toUpper().contains(upperKey)) {
            accounts.append(account);
            names.append(name);
        }
    }
}
