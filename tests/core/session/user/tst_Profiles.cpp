// Profiles, head photos, signatures and phone areas against the user service.
#include "UserFixture.h"

#include <QFile>
#include <QFileInfo>

using namespace usertest;

TEST_F(UserTest, ProfileAndExtendedProfileOfAUser)
{
    login("alice", "alice-pass");
    CIMUserHandler *user = handlers()->GetUserHandler();
    // The second argument is not interpreted: it comes back unchanged in the event, so a caller
    // can tell its requests apart.
    user->fetchUserInfo("alice", "caller's note");
    ASSERT_TRUE(events->waitFor<CIMUserInfoFetchedEvent>());
    const CIMUserInfoFetchedEvent info = events->last<CIMUserInfoFetchedEvent>();
    EXPECT_EQ(info.getErrorCode(), 0);
    EXPECT_EQ(info.getUID(), "alice");
    EXPECT_EQ(info.getuserParam(), "caller's note");
    // The event carries the profile as JSON text, which is parsed here so that the check does not
    // depend on the order of the keys.
    EXPECT_EQ(kxtest::jsonObject(info.getUserInfo().toUtf8()).value("title").toString(), "Tester");
    // Indented JSON from Qt has a space after each colon and line breaks; the compact form has
    // neither.
    EXPECT_FALSE(info.getUserInfo().contains("\": ")); // compact
    EXPECT_FALSE(info.getUserInfo().contains('\n'));

    user->fetchUserExtInfo("alice", "x");
    ASSERT_TRUE(events->waitFor<CIMUserExtInfoFetchedEvent>());
    const CIMUserExtInfoFetchedEvent ext = events->last<CIMUserExtInfoFetchedEvent>();
    EXPECT_EQ(ext.getErrorCode(), 0);
    EXPECT_EQ(ext.getSign(), "first words");
    EXPECT_EQ(ext.getUserParam(), "x");
    // The photo was downloaded on the way: its event carries the id without app key.
    EXPECT_EQ(ext.getUID(), "alice");
    // The cached file takes its name from the user id, with the photo's extension, inside the card
    // folder.
    EXPECT_EQ(ext.getPortraitPath(), vcard("alice.png"));
    EXPECT_EQ(kxtest::readFile(vcard("alice.png")), "alice's photo bytes");

    // An unknown user: the service's code, not success.
    user->fetchUserExtInfo("nobody@partner", "y");
    ASSERT_TRUE(events->waitFor<CIMUserExtInfoFetchedEvent>(2));
    EXPECT_EQ(events->last<CIMUserExtInfoFetchedEvent>().getErrorCode(), 404);
    // The failure event names the id exactly as it was asked for, app part included, so the caller
    // can match it.
    EXPECT_EQ(events->last<CIMUserExtInfoFetchedEvent>().getUID(), "nobody@partner");
}

TEST_F(UserTest, HeadPhotoIsDownloadedOnlyWhenItsSizeChanged)
{
    login("alice", "alice-pass");
    CIMUserHandler *user = handlers()->GetUserHandler();
    // The event looks the same whether the photo was downloaded or taken from the cache, so the
    // requests to this address are what tells the two apart.
    const QString photo = QStringLiteral("/imm-api/photo/alice.png");
    user->fetchPortrait("alice");
    ASSERT_TRUE(events->waitFor<CIMUserPortraitFetchedEvent>());
    EXPECT_EQ(events->last<CIMUserPortraitFetchedEvent>().getErrorCode(), 0);
    EXPECT_EQ(events->last<CIMUserPortraitFetchedEvent>().getPortraiPath(), vcard("alice.png"));
    EXPECT_EQ(requestsTo(photo).size(), 1);

    user->fetchPortrait("alice"); // the same size: the cached file
    ASSERT_TRUE(events->waitFor<CIMUserPortraitFetchedEvent>(2));
    EXPECT_EQ(events->last<CIMUserPortraitFetchedEvent>().getPortraiPath(), vcard("alice.png"));
    // Still the one download from the first fetch.
    EXPECT_EQ(requestsTo(photo).size(), 1);

    // "older" has 5 bytes and the service's photo 19, so the sizes differ and the next fetch must
    // download again and overwrite the file.
    ASSERT_TRUE(kxtest::writeFile(vcard("alice.png"), "older"));
    user->fetchPortrait("alice");
    ASSERT_TRUE(events->waitFor<CIMUserPortraitFetchedEvent>(3));
    EXPECT_EQ(requestsTo(photo).size(), 2);
    EXPECT_EQ(kxtest::readFile(vcard("alice.png")), "alice's photo bytes");

    // bob has no photo: code 2, nothing downloaded.
    user->fetchPortrait("bob");
    ASSERT_TRUE(events->waitFor<CIMUserPortraitFetchedEvent>(4));
    EXPECT_EQ(events->last<CIMUserPortraitFetchedEvent>().getErrorCode(), 2);
    EXPECT_TRUE(events->last<CIMUserPortraitFetchedEvent>().getPortraiPath().isEmpty());
}

TEST_F(UserTest, UploadedHeadPhotoReplacesTheCachedOne)
{
    login("alice", "alice-pass");
    // An earlier photo is put in place first, under the extension of the file to be uploaded, so
    // that the check shows a replacement and not just a new file.
    ASSERT_TRUE(kxtest::writeFile(vcard("alice.jpg"), "the old photo"));
    // The space in the name is deliberate: the name has to arrive whole in the upload's file part.
    const QString picked = install.path() + QStringLiteral("/new photo.jpg");
    ASSERT_TRUE(kxtest::writeFile(picked, "a brand new photo"));
    handlers()->GetUserHandler()->uploadPortrait("alice", picked);
    ASSERT_TRUE(events->waitFor<CIMUserPortraitUploadedEvent>());
    const CIMUserPortraitUploadedEvent uploaded = events->last<CIMUserPortraitUploadedEvent>();
    EXPECT_EQ(uploaded.getErrorCode(), 0);
    EXPECT_EQ(uploaded.getUID(), "alice");
    // The path reported is that of the cached copy named after the user, not of the file that was
    // picked.
    EXPECT_EQ(uploaded.getPortraiPath(), vcard("alice.jpg"));
    EXPECT_EQ(kxtest::readFile(vcard("alice.jpg")), "a brand new photo");
    EXPECT_EQ(service()->photoOf("alice"), "a brand new photo");
    // The fields went as parts of their own, the token among them as it is.
    const QList<LocalHttpServer::Request> uploads = requestsTo("/imm-api/apiv2/emp/uploadPhoto");
    // An assertion that ends the test, because first() must not be called on an empty list.
    ASSERT_EQ(uploads.size(), 1);
    EXPECT_EQ(uploads.first().fields.value("accessToken"), "alice-token");
    EXPECT_EQ(uploads.first().fields.value("appKey"), "velka-test");
    EXPECT_EQ(uploads.first().fileNames.value("file"), "new photo.jpg");

    // Another user's photo is refused: a failure code and no path, the cache as it was.
    handlers()->GetUserHandler()->uploadPortrait("bob", picked);
    ASSERT_TRUE(events->waitFor<CIMUserPortraitUploadedEvent>(2));
    EXPECT_EQ(events->last<CIMUserPortraitUploadedEvent>().getErrorCode(), 403);
    EXPECT_TRUE(events->last<CIMUserPortraitUploadedEvent>().getPortraiPath().isEmpty());
    // The cache is written only for an upload the service accepted, so the refused one must not
    // leave a photo under bob's name.
    EXPECT_FALSE(QFileInfo::exists(vcard("bob.jpg")));
}

// The cached photo is named after the id, inside the card folder, whatever the id or the
// photo's address hold.
TEST_F(UserTest, HeadPhotoPathStaysInTheCardFolder)
{
    login("alice", "alice-pass");
    // Used as it stands, this id would lead out of the card folder into the one above it. Its
    // first three characters, two dots and a slash, each become an underscore, which gives
    // "___escape". The extension is dropped but its dot stays, hence the final dot in the expected
    // name.
    handlers()->GetUserHandler()->fetchPortrait("../escape");
    ASSERT_TRUE(events->waitFor<CIMUserPortraitFetchedEvent>());
    const QString path = events->last<CIMUserPortraitFetchedEvent>().getPortraiPath();
    EXPECT_EQ(events->last<CIMUserPortraitFetchedEvent>().getErrorCode(), 0);
    // Separators and leading dots replaced; an extension of other than letters and digits
    // dropped.
    EXPECT_EQ(path, vcard("___escape."));
    // The photo's bytes are really stored under the rewritten name, so the path in the event can
    // be opened.
    EXPECT_EQ(kxtest::readFile(path), "odd");
    // These are the two places where the file would land if the id were not rewritten, with and
    // without the extension as the address gives it.
    EXPECT_FALSE(QFileInfo::exists(hub()->getRootPath() + "escape.sh;x"));
    EXPECT_FALSE(QFileInfo::exists(hub()->getRootPath() + "escape."));
}

TEST_F(UserTest, SignatureIsSentAsTypedAndReportedBack)
{
    login("alice", "alice-pass");
    // The ampersand, equals sign and percent sign have a meaning in form-encoded bodies, and the
    // last characters lie outside ASCII. Without proper encoding the service would receive a cut
    // or altered text.
    const QString sign = QStringLiteral("tea & cake = 100% \xe5\xa5\xbd");
    handlers()->GetUserHandler()->updateUserSign("alice", sign);
    ASSERT_TRUE(events->waitFor<CIMUserSignUpdatedEvent>());
    EXPECT_EQ(events->last<CIMUserSignUpdatedEvent>().getErrorCode(), 0);
    EXPECT_EQ(events->last<CIMUserSignUpdatedEvent>().getUID(), "alice");
    EXPECT_EQ(events->last<CIMUserSignUpdatedEvent>().getSign(), sign);
    // The event alone could merely echo the caller's text, so what the service stored is compared
    // too.
    EXPECT_EQ(service()->signOf("alice"), sign);
    const QList<LocalHttpServer::Request> posts = requestsTo("/imm-api/apiv2/emp/updateSign");
    ASSERT_EQ(posts.size(), 1);
    EXPECT_EQ(posts.first().fields.value("accessToken"), "alice-token"); // not cut at the '&'

    // A refused change reports the service's code.
    handlers()->GetUserHandler()->updateUserSign("bob", "not mine");
    ASSERT_TRUE(events->waitFor<CIMUserSignUpdatedEvent>(2));
    EXPECT_EQ(events->last<CIMUserSignUpdatedEvent>().getErrorCode(), 403);
}

TEST_F(UserTest, PhoneAreaOfANumber)
{
    login("alice", "alice-pass");
    CIMUserHandler *user = handlers()->GetUserHandler();
    // An empty number returns 0 and sends no command. The first event waited for below must
    // therefore belong to the number that follows.
    EXPECT_EQ(user->getPhoneNumberArea(QString()), 0);
    user->getPhoneNumberArea("13800000001");
    ASSERT_TRUE(events->waitFor<CIMPhoneAreaGotEvent>());
    EXPECT_EQ(events->last<CIMPhoneAreaGotEvent>().getCity(), "Hangzhou");
    EXPECT_EQ(events->last<CIMPhoneAreaGotEvent>().getProvince(), "Zhejiang");
    EXPECT_EQ(events->last<CIMPhoneAreaGotEvent>().getPhone(), "13800000001");
    // A number without a known area still posts its event, with an empty city and the number
    // itself, so a caller is not left waiting.
    user->getPhoneNumberArea("999");
    ASSERT_TRUE(events->waitFor<CIMPhoneAreaGotEvent>(2));
    EXPECT_TRUE(events->last<CIMPhoneAreaGotEvent>().getCity().empty());
    EXPECT_EQ(events->last<CIMPhoneAreaGotEvent>().getPhone(), "999");
}

// A transfer that fails is event 1 with the command's id, type and code; no result event.
TEST_F(UserTest, TransferFailuresPostEventOne)
{
    login("alice", "alice-pass");
    // One row for each kind of command: the address to break, the call that uses it and the
    // command type its error event must name.
    const struct
    {
        const char *path;
        // The call is wrapped in a function because building the table must not send anything: the
        // failure has to be set up first.
        std::function<int()> request;
        int type;
    } cases[] = {
        { "/imm-api/apiv2/emp/getEmp",
          [&] { return handlers()->GetUserHandler()->fetchUserInfo("alice", "p"); },
          USER_CMD_FETCH_USER_INFO },
        { "/imm-api/apiv2/emp/updateSign",
          [&] { return handlers()->GetUserHandler()->updateUserSign("alice", "s"); },
          USER_CMD_UPDATE_SIGN },
        { "/imm-api/apiv2/contacts/addGroup",
          [&] { return handlers()->GetRosterHandler()->addGroup("alice", "G", true); },
          ROSTER_CMD_ADD_GROUP },
        { "/mam-api/my/favorite/list",
          [&] { return handlers()->GetFavoriteHandler()->fetchFavoriteList(FAVORITE_ITEM_NONE, 0, QString()); },
          FAVORITE_CMD_FETCH_LIST },
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        // The failure is in the HTTP status, not in a reply body with an error code. A body with
        // such a code would give the handler's ordinary result event instead.
        service()->setFailure(c.path, 500);
        const int seq = c.request();
        // A handler returns 0 when it sends nothing; then there would be no error event to wait
        // for.
        ASSERT_GT(seq, 0);
        // The wait takes a running total, so n grows with each row: the second row waits for two
        // events, the fourth for four.
        ASSERT_TRUE(events->waitFor<CIMCmdErrorEvent>(++n));
        const CIMCmdErrorEvent error = events->last<CIMCmdErrorEvent>();
        EXPECT_EQ(error.getCommandId(), seq);
        EXPECT_EQ(error.getCommandType(), c.type);
        // Only that the code is not zero is fixed here, since zero would read as success.
        EXPECT_NE(error.getErrorCode(), 0);
        EXPECT_TRUE(error.getErrorMsg().empty());
    }
    // The roster's event carries the caller's parameter.
    EXPECT_EQ(events->all<CIMCmdErrorEvent>().at(2).getUserParam(), "1");
    // Late result events get their chance to arrive before the lists are found empty.
    ASSERT_TRUE(settle());
    EXPECT_TRUE(events->all<CIMUserInfoFetchedEvent>().isEmpty());
    EXPECT_TRUE(events->all<CIMUserSignUpdatedEvent>().isEmpty());
    EXPECT_TRUE(events->all<CIMRosterGroupAddedEvent>().isEmpty());
    EXPECT_TRUE(events->all<CIMFavoriteListFetechedEvent>().isEmpty());
}
