#pragma once

#include "models/IMJidType.h"
#include "runtime/KxCore2Global.h"

#include <QString>

// What message items read of the signed-in installation: the user, names, display texts and
// the local save folder. The model hub installs itself while it lives; without a context the
// user is nobody, names are the ids and texts are empty.
class KXCORE2_EXPORT IMessageContext
{
public:
    virtual ~IMessageContext();
    // The signed-in user's id; empty before sign-in.
    virtual QString messageUserId() const = 0;
    virtual QString messageUserDisplayName() const = 0;
    virtual QString messageDisplayName(
        const QString &jid, JID_TYPE type, bool ownIdIsMyDevice, bool fromOrgDb) const = 0;
    // The display text of an IDS key, through the application's localizer.
    virtual QString messageResString(const QString &key) const = 0;
    virtual QString messageLocalSavePath() const = 0;
};
