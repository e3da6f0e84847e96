#include "UserFixture.h"

#include "session/user/CIMMAMHandler.h"

namespace usertest {

void UserTest::SetUp()
{
    startCore(fixtureJson());
    if (HasFatalFailure())
        return;
    events->record<CIMCmdErrorEvent>(IMEVENT_CMD_ERROR);
    events->record<CIMCacheChangedEvent>(IMEVENT_CACHE_CHANGED);
    events->record<CIMRosterGroupListFetechedEvent>(IMEVENT_ROSTER_GROUP_LIST_FETECHED);
    events->record<CIMRosterRosterListFetechedEvent>(IMEVENT_ROSTER_ROSTER_LIST_FETECHED);
    events->record<CIMRosterRosterAddedEvent>(IMEVENT_ROSTER_ROSTER_ADDED);
    events->record<CIMRosterRosterMovedEvent>(IMEVENT_ROSTER_ROSTER_MOVED);
    // 304 is posted by two classes: each copy takes only its own.
    events->record<CIMRosterRosterRemovedEvent>(IMEVENT_ROSTER_ROSTER_REMOVED);
    events->record<CIMRosterRosterBlackedEvent>(IMEVENT_ROSTER_ROSTER_BLACKED);
    events->record<CIMRosterGroupAddedEvent>(IMEVENT_ROSTER_GROUP_ADDED);
    events->record<CIMRosterGroupRemovedEvent>(IMEVENT_ROSTER_GROUP_REMOVED);
    events->record<CIMRosterGroupRenamedEvent>(IMEVENT_ROSTER_GROUP_RENAMED);
    events->record<CIMUserPortraitUploadedEvent>(IMEVENT_USER_PORTRAIT_UPLOADED);
    events->record<CIMUserPortraitFetchedEvent>(IMEVENT_USER_PORTRAIT_FETCHED);
    events->record<CIMUserInfoFetchedEvent>(IMEVENT_USER_INFO_FETCHED);
    events->record<CIMUserExtInfoFetchedEvent>(IMEVENT_USER_EXT_INFO_FETCHED);
    events->record<CIMUserSignUpdatedEvent>(IMEVENT_USER_SIGN_UPDATED);
    events->record<CIMUserOnlineStatusFetchedEvent>(IMEVENT_USER_ONLINE_STATUS_FETCHED);
    events->record<CIMUserMAMLoginEvent>(IMEVENT_USER_MAM_LOGIN);
    events->record<CIMPhoneAreaGotEvent>(IMEVENT_PHONE_AREA_GOT);
    events->record<CIMInputStatusEvent>(IMEVENT_INPUT_STATUS);
    events->record<CIMLoginHrefGotEvent>(IMEVENT_LOGIN_HREF_GOT);
    events->record<CIMFavoriteListFetechedEvent>(IMEVENT_FAVORITE_LIST_FETECHED);
    events->record<CIMFavoriteItemAddedEvent>(IMEVENT_FAVORITE_ITEM_ADDED);
    events->record<CIMFavoriteItemRemovedEvent>(IMEVENT_FAVORITE_ITEM_REMOVED);
}

void UserTest::login(const char *user, const char *password)
{
    const int records = service()->usageRecords().size();
    signIn(user, password);
    if (HasFatalFailure())
        return;
    // The follow-ups ran in the same pass as the result: the usage record is on its way.
    ASSERT_TRUE(
        kxtest::waitUntil([&] { return service()->usageRecords().size() > records; }));
}

} // namespace usertest
