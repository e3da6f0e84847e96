// The outgoing-message service and the attachment uploader between two signed-in cores, each a
// kx-clientpeer: text goes at once, pictures go up first and the message only after them, a
// refused upload fails the message without sending it, one picture in two messages goes up once.
#include "TransferPeers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace transfertest;

namespace {

using OutgoingPeers = AliceAndBobTest;

} // namespace

// Follows one text through the service. The sequence that the send returns must come back as
// `pending` while the message is listed and as `command` in its 701, so the values are compared
// with each other and not with a fixed number.
TEST_F(OutgoingPeers, TextGoesAtOnceUnderItsSequence)
{
    const QJsonObject sent = send(alice, "bob", { text("hello bob") });
    const QString localId = sent.value("localId").toString();
    ASSERT_FALSE(localId.isEmpty());
    // A new GUID, stored as sending, listed under the command's sequence.
    EXPECT_TRUE(localId.startsWith('{') && localId.endsWith('}')) << localId.toStdString();
    EXPECT_TRUE(sent.value("listed").toBool());
    const int seq = sent.value("seq").toInt();
    // Zero would not do here: a message still waiting for uploads also answers with sequence 0, so
    // only a positive one shows that a command has gone out.
    EXPECT_GT(seq, 0);
    EXPECT_EQ(sent.value("pending").toInt(), seq);

    const QJsonObject done = waitEvent(alice, kSent, "localId", localId);
    ASSERT_FALSE(done.isEmpty());
    // The default of -1 matters, because 0 is the success code and an event without a `code`
    // member would otherwise pass as a success.
    EXPECT_EQ(done.value("code").toInt(-1), 0);
    EXPECT_EQ(done.value("command").toInt(), seq);
    const QString serverId = done.value("id").toString();
    // After a success the record is looked up by the server's id; while a message waits or has
    // failed, the tests here find it by its local id. State 2 is sent, against 1 for waiting and 3
    // for failed.
    EXPECT_EQ(stored(alice, serverId).value("state").toInt(), 2);
    // The service let go of it; the sending list too.
    const QJsonObject after = alice->call(peerCommand("sending", { { "localId", localId } }));
    EXPECT_FALSE(after.value("listed").toBool());
    // An entry that is gone answers -1, which differs from the 0 of one still waiting. Here the
    // default is left at 0, so a missing member cannot pass for "gone".
    EXPECT_EQ(after.value("pending").toInt(), -1);
    EXPECT_FALSE(waitEvent(bob, kGot, "id", serverId).isEmpty());

    // With a given id, a second send does not store it twice.
    const QJsonObject again = alice->call(peerCommand("sendMessage",
        { { "to", "bob" }, { "localId", "own-id-1" }, { "objects", QJsonArray { text("one") } } }));
    EXPECT_EQ(again.value("localId").toString(), QStringLiteral("own-id-1"));
    ASSERT_FALSE(waitEvent(alice, kSent, "localId", "own-id-1").isEmpty());
    const QJsonArray history
        = alice->call(peerCommand("history", { { "with", "bob" } })).value("messages").toArray();
    // One record for "hello bob" and one for own-id-1. The wait for the 701 above comes first so
    // that the count is taken after the second send has ended.
    EXPECT_EQ(history.size(), 2);
}

// Stopping the file server holds the message in its waiting state long enough to look at it; once
// it accepts again, the test follows the two new ids through the events, the save folder, the
// server's log, the stored body and finally bob's files.
TEST_F(OutgoingPeers, PicturesGoUpFirstThenTheMessage)
{
    const QString red = stage(alice, picture("red.png", qRgb(220, 30, 30)));
    const QString blue = stage(alice, picture("blue.png", qRgb(30, 30, 220)));
    const QString aliceSave = savePath(alice);
    // This has to be on before the message arrives: no download command is given to bob later, yet
    // the end of the test waits for his 703 events.
    bob->call(peerCommand("autoDownload", { { "on", true } }));

    // While the file server takes no connection the message waits: state 1, sequence 0, two
    // uploads, nothing sent.
    files()->pauseAccepting();
    const QJsonObject sent = send(alice, "bob", { text("two pictures"), image(red), image(blue) });
    const QString localId = sent.value("localId").toString();
    EXPECT_TRUE(sent.value("listed").toBool());
    EXPECT_EQ(sent.value("seq").toInt(-1), 0);
    EXPECT_EQ(sent.value("pending").toInt(-1), 0);
    EXPECT_EQ(sent.value("uploading").toArray().size(), 2);
    // There is no server id yet, so the local id is the key.
    EXPECT_EQ(stored(alice, localId).value("state").toInt(), 1);
    EXPECT_TRUE(messagesFrom("alice").isEmpty());

    files()->resumeAccepting();
    const QJsonObject done = waitEvent(alice, kSent, "localId", localId, 30000);
    ASSERT_FALSE(done.isEmpty());
    ASSERT_EQ(done.value("code").toInt(-1), 0);

    // One files-sent event with both files, then the ids changed, then the one command.
    const QList<QJsonObject> filesSent = linesOf(alice, kFilesSent, "localId", localId);
    // Asserted and not merely expected, since first() must not be called on an empty list.
    ASSERT_EQ(filesSent.size(), 1);
    const QJsonArray files = filesSent.first().value("files").toArray();
    ASSERT_EQ(files.size(), 2);
    const QString redId = files.at(0).toObject().value("taskId").toString();
    const QString blueId = files.at(1).toObject().value("taskId").toString();
    // The event lists the files in the order of the message's objects, red then blue, and its
    // paths still end in the temporary ids because the renaming comes after it. That pairs each
    // old id with its new one for the checks below.
    EXPECT_TRUE(files.at(0).toObject().value("path").toString().endsWith(red));
    EXPECT_TRUE(files.at(1).toObject().value("path").toString().endsWith(blue));
    EXPECT_FALSE(redId.isEmpty());
    EXPECT_NE(redId, blueId);
    const QList<QJsonObject> changed = linesOf(alice, kIdChanged);
    // No filter is needed: this message's two pictures are all that alice has sent with
    // attachments, so there is one change for each.
    ASSERT_EQ(changed.size(), 2);
    EXPECT_EQ(changed.at(0).value("oldId").toString(), red);
    EXPECT_EQ(changed.at(0).value("newId").toString(), redId);
    EXPECT_EQ(changed.at(1).value("oldId").toString(), blue);
    EXPECT_EQ(changed.at(1).value("newId").toString(), blueId);
    // positionOf() gives -1 for an event it cannot find, which would count as earlier than any
    // other. The checks above have already found both events, so the comparison is a real one.
    EXPECT_LT(positionOf(alice, kFilesSent, "localId", localId),
        positionOf(alice, kSent, "localId", localId));

    // The files took the file server's ids, the full-size copies too.
    for (const QString &id : { red, blue }) {
        EXPECT_FALSE(QFile::exists(aliceSave + "/images/" + id));
        EXPECT_FALSE(QFile::exists(aliceSave + "/images/" + id + "_org"));
    }
    for (const QString &id : { redId, blueId }) {
        // stage() asks for the original by default, so each picture has two files to rename: `red`
        // becomes `redId`, and `red_org` becomes `redId_org`.
        EXPECT_TRUE(QFile::exists(aliceSave + "/images/" + id));
        EXPECT_TRUE(QFile::exists(aliceSave + "/images/" + id + "_org"));
    }
    // The server took one message (command 300), whose body names the new ids.
    const QList<QJsonObject> onServer = messagesFrom("alice");
    ASSERT_EQ(onServer.size(), 1);
    // The whole logged message is searched as text, so the check does not depend on which member
    // carries the ids.
    const QString body = QString::fromUtf8(QJsonDocument(onServer.first()).toJson());
    EXPECT_TRUE(body.contains(redId) && body.contains(blueId)) << body.toStdString();
    EXPECT_FALSE(body.contains(red) || body.contains(blue)) << body.toStdString();
    // The stored body was rewritten before the message went.
    const QString storedBody = stored(alice, done.value("id").toString()).value("body").toString();
    EXPECT_TRUE(storedBody.contains(redId) && storedBody.contains(blueId));
    // picture() draws 24 by 16 pixels, hence the 24. Both spacings are accepted because the check
    // is about the value and not about how the JSON was written.
    EXPECT_TRUE(storedBody.contains("\"width\":24") || storedBody.contains("\"width\": 24"))
        << storedBody.toStdString();

    // The other core fetched both into its "images", byte for byte, each with its 703.
    const QString bobSave = savePath(bob);
    for (const QString &id : { redId, blueId }) {
        SCOPED_TRACE(id.toStdString());
        const QJsonObject got = waitEvent(bob, kDownloaded, "taskId", id);
        ASSERT_FALSE(got.isEmpty());
        EXPECT_EQ(got.value("code").toInt(-1), 0);
        EXPECT_EQ(got.value("fileType").toInt(-1), 0);
        EXPECT_EQ(got.value("userId").toString(), QStringLiteral("alice"));
        EXPECT_EQ(got.value("path").toString(), bobSave + "/images/" + id);
        // Read only after the 703 for this id, when the download has ended; before that the file
        // could be absent or incomplete.
        EXPECT_EQ(kxtest::readFile(bobSave + "/images/" + id),
            kxtest::readFile(aliceSave + "/images/" + id));
    }
}

// The refusal must show in three places: a single 701 with code 1, state 3 in the store, and no
// entry left in the sending list. Command 0 in the event says that no message command was ever
// issued.
TEST_F(OutgoingPeers, RefusedUploadFailsTheMessageWithoutSendingIt)
{
    const QString red = stage(alice, picture("red.png", qRgb(220, 30, 30)));
    files()->failures().refuse = true;
    const QString localId = send(alice, "bob", { image(red) }).value("localId").toString();
    const QJsonObject failed = waitEvent(alice, kSent, "localId", localId, 30000);
    ASSERT_FALSE(failed.isEmpty());
    EXPECT_EQ(failed.value("code").toInt(), 1);
    EXPECT_EQ(failed.value("command").toInt(-1), 0);
    // The failure is reported once; a second 701 for the same local id would make this 2.
    EXPECT_EQ(linesOf(alice, kSent, "localId", localId).size(), 1);
    EXPECT_EQ(stored(alice, localId).value("state").toInt(), 3);
    const QJsonObject left = alice->call(peerCommand("sending", { { "localId", localId } }));
    EXPECT_FALSE(left.value("listed").toBool());
    EXPECT_EQ(left.value("pending").toInt(), -1);
    files()->failures().refuse = false;
    // A text sent after it reaches the server; the failed message never did.
    const QString after = send(alice, "bob", { text("after") }).value("localId").toString();
    ASSERT_FALSE(waitEvent(alice, kSent, "localId", after).isEmpty());
    // Waiting for the later text gives a wrongly sent picture message time to show up. The log
    // then holds just the text; with the picture message it would hold 2.
    ASSERT_EQ(messagesFrom("alice").size(), 1);
}

// Both messages have sequence 0, one because it waits and the other because it failed before any
// command. Dropping entries by sequence alone would therefore take the waiting one along with the
// failed one.
TEST_F(OutgoingPeers, AFailedUploadLeavesOtherWaitingMessages)
{
    const QString red = stage(alice, picture("red.png", qRgb(220, 30, 30)));
    files()->pauseAccepting();
    const QString waiting = send(alice, "bob", { image(red) }).value("localId").toString();
    // A picture whose file is not there fails at once, without a connection.
    const QString missing = QStringLiteral("0123456789abcdef0123456789abcdef");
    // The id is a well-formed file name that was never staged, so the failure comes from the
    // absent file and not from a refused id.
    const QString broken = send(alice, "bob", { image(missing) }).value("localId").toString();
    // The file server is still paused, so this event cannot be the result of an upload.
    const QJsonObject failed = waitEvent(alice, kSent, "localId", broken, 30000);
    ASSERT_FALSE(failed.isEmpty());
    EXPECT_EQ(failed.value("code").toInt(), 1);
    EXPECT_EQ(failed.value("command").toInt(-1), 0);
    // Its 701 with command 0 dropped nothing else.
    const QJsonObject still = alice->call(peerCommand("sending", { { "localId", waiting } }));
    EXPECT_TRUE(still.value("listed").toBool());
    EXPECT_EQ(still.value("pending").toInt(-1), 0);
    files()->resumeAccepting();
    const QJsonObject done = waitEvent(alice, kSent, "localId", waiting, 30000);
    ASSERT_FALSE(done.isEmpty());
    EXPECT_EQ(done.value("code").toInt(-1), 0);
}

// Both messages use the same staged id and are queued before the upload can start, so the second
// has to share the result of the first, including a file that has been renamed by the time its
// turn comes.
TEST_F(OutgoingPeers, OnePictureInTwoMessagesGoesUpOnce)
{
    const QString source = picture("green.png", qRgb(30, 200, 30));
    const QString green = stage(alice, source);
    files()->pauseAccepting();
    const QJsonObject first = send(alice, "bob", { image(green) });
    const QJsonObject second = send(alice, "bob", { image(green) });
    EXPECT_EQ(second.value("uploading").toArray().size(), 1);
    // Counted by message and not by file: two are waiting, although one file is all that reaches
    // the server.
    EXPECT_EQ(alice->call(peerCommand("uploads")).value("waiting").toInt(), 2);
    files()->resumeAccepting();
    const QString ids[] = { first.value("localId").toString(), second.value("localId").toString() };
    QString taskIds[2];
    for (int i = 0; i < 2; ++i) {
        const QJsonObject done = waitEvent(alice, kSent, "localId", ids[i], 30000);
        ASSERT_FALSE(done.isEmpty());
        EXPECT_EQ(done.value("code").toInt(-1), 0);
        const QList<QJsonObject> filesSent = linesOf(alice, kFilesSent, "localId", ids[i]);
        ASSERT_EQ(filesSent.size(), 1);
        taskIds[i] = filesSent.first()
                         .value("files")
                         .toArray()
                         .at(0)
                         .toObject()
                         .value("taskId")
                         .toString();
    }
    EXPECT_EQ(taskIds[0], taskIds[1]);
    // One upload on the server; both messages told the views of the new id, the second from the
    // copy the first had already renamed.
    EXPECT_EQ(files()->store().files().size(), 1);
    // Filtered by the new id, which both messages share, so each one's own 710 is counted: 2.
    const QList<QJsonObject> changed = linesOf(alice, kIdChanged, "newId", taskIds[0]);
    EXPECT_EQ(changed.size(), 2);
    const QString aliceSave = savePath(alice);
    EXPECT_EQ(kxtest::readFile(aliceSave + "/images/" + taskIds[0]), kxtest::readFile(source));
    for (int i = 0; i < 2; ++i) {
        const QJsonObject message = messagesFrom("alice").at(i);
        const QString body
            = QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact));
        EXPECT_TRUE(body.contains(taskIds[0]));
        // The first message's rename removed the file from the path the second was queued with. A
        // size taken from that old path would be 0, not the number of bytes in the source.
        EXPECT_TRUE(body.contains(QStringLiteral("%1").arg(QFileInfo(source).size())))
            << "the size was read from the renamed copy: " << body.toStdString();
    }
}

TEST_F(OutgoingPeers, AnimatedPicturesGoUpWithoutThePictureFlag)
{
    const QString gifSource = m_folder.filePath("blink.gif");
    // The smallest GIF picture: one pixel.
    const QByteArray oneGifPixel = QByteArray::fromHex("47494638396101000100800000000000ffffff"
                                                       "21f90401000000002c00000000010001000002"
                                                       "024401003b");
    ASSERT_TRUE(kxtest::writeFile(gifSource, oneGifPixel));
    const QString gif = stage(alice, gifSource);
    const QString png = stage(alice, picture("still.png", qRgb(120, 120, 120)));
    // The upload requests, told apart by their size.
    QMap<quint64, quint64> actionBySize;
    // Connected before the send, because a signal is not repeated for a receiver that comes late;
    // each connection is then watched from the moment it is accepted.
    QObject::connect(
        files(), &CLocalFileServer::connectionAccepted, [&actionBySize](CLocalFileConnection *c) {
            QObject::connect(c, &CLocalFileConnection::messageReceived,
                [&actionBySize](const CLocalFileMessage &m) {
                    // Other commands on the same connection are passed over. The map is keyed by
                    // size, so it needs the two files to differ in size; equal ones would leave a
                    // single entry and fail the count of 2 below.
                    if (m.command == LocalFile::SendFileReq)
                        actionBySize.insert(m.number(LocalFile::SFQ_FILE_SIZE),
                            m.number(LocalFile::SFQ_FILE_ACTION));
                });
        });
    const QString localId
        = send(alice, "bob", { image(gif), image(png) }).value("localId").toString();
    const QJsonObject done = waitEvent(alice, kSent, "localId", localId, 30000);
    ASSERT_FALSE(done.isEmpty());
    EXPECT_EQ(done.value("code").toInt(-1), 0);
    ASSERT_EQ(actionBySize.size(), 2);
    // The fallback of 99 keeps a missing entry from passing: without it, value() would return 0,
    // the very action expected for the animated picture.
    EXPECT_EQ(actionBySize.value(quint64(QFileInfo(gifSource).size()), 99), 0u);
    EXPECT_EQ(
        actionBySize.value(quint64(QFileInfo(m_folder.filePath("still.png")).size()), 99), 1u);
}

// A bad id can come in two ways, in the message's own body or in the result of an upload. Either
// must end in code 1, command 0 and state 3, with no file moved.
TEST_F(OutgoingPeers, AttachmentIdsThatNameNoFileFailTheMessage)
{
    // An id of the message itself.
    const QString local
        = send(alice, "bob", { image("../../outside") }).value("localId").toString();
    const QJsonObject refused = waitEvent(alice, kSent, "localId", local);
    ASSERT_FALSE(refused.isEmpty());
    EXPECT_EQ(refused.value("code").toInt(), 1);
    EXPECT_EQ(refused.value("command").toInt(-1), 0);
    EXPECT_EQ(stored(alice, local).value("state").toInt(), 3);

    // An id the file server names the upload by.
    const QString red = stage(alice, picture("red.png", qRgb(220, 30, 30)));
    files()->pauseAccepting();
    const QString waiting = send(alice, "bob", { image(red) }).value("localId").toString();
    const QString save = savePath(alice);
    // The path is the picture's real one, so only the returned id is at fault. The pause above
    // keeps the true upload from finishing first and settling the message with a good id.
    postFilesSent(alice, waiting, save + "/images/" + red, "../../evil");
    const QJsonObject failed = waitEvent(alice, kSent, "localId", waiting);
    ASSERT_FALSE(failed.isEmpty());
    EXPECT_EQ(failed.value("code").toInt(), 1);
    EXPECT_EQ(failed.value("command").toInt(-1), 0);
    EXPECT_EQ(stored(alice, waiting).value("state").toInt(), 3);
    EXPECT_TRUE(QFile::exists(save + "/images/" + red));
    // cleanPath() resolves the steps upward: with a save folder of /r/save,
    // /r/save/images/../../evil becomes /r/evil, a file beside the save folder.
    EXPECT_FALSE(QFile::exists(QDir::cleanPath(save + "/images/../../evil")));
    EXPECT_TRUE(linesOf(alice, kIdChanged).isEmpty());
    files()->resumeAccepting();
    EXPECT_TRUE(messagesFrom("alice").isEmpty());
}

// Here the posted id is a usable name but the path belongs to no picture of this message. The
// message is still sent, with the old id, and neither name in the folder changes.
TEST_F(OutgoingPeers, FilesOfAnotherMessageMoveNothing)
{
    const QString red = stage(alice, picture("red.png", qRgb(220, 30, 30)));
    files()->pauseAccepting();
    const QString waiting = send(alice, "bob", { image(red) }).value("localId").toString();
    const QString save = savePath(alice);
    // Its event, but naming another message's file: this picture keeps its name and goes so.
    postFilesSent(alice, waiting, save + "/images/someone-else", "server-id-1");
    // The file server is still paused, so it is the posted event alone that releases the message.
    const QJsonObject sent = waitEvent(alice, kSent, "localId", waiting);
    ASSERT_FALSE(sent.isEmpty());
    EXPECT_EQ(sent.value("code").toInt(-1), 0);
    // Above 0 this time: the message really went out as a command, unlike the failures, which
    // report 0.
    EXPECT_GT(sent.value("command").toInt(), 0);
    EXPECT_TRUE(QFile::exists(save + "/images/" + red));
    EXPECT_FALSE(QFile::exists(save + "/images/server-id-1"));
    EXPECT_TRUE(linesOf(alice, kIdChanged).isEmpty());
    // A files-sent event of a message no longer waiting is let go.
    alice->call(peerCommand("postFilesSent", { { "localId", waiting }, { "code", 1 } }));
    const QString after = send(alice, "bob", { text("after") }).value("localId").toString();
    ASSERT_FALSE(waitEvent(alice, kSent, "localId", after).isEmpty());
    // The text sent in between gives the late event time to be handled. If it had been acted on,
    // its code 1 would have added a second 701 here and turned the stored state from 2 to 3.
    EXPECT_EQ(linesOf(alice, kSent, "localId", waiting).size(), 1);
    EXPECT_EQ(stored(alice, sent.value("id").toString()).value("state").toInt(), 2);
    files()->resumeAccepting();
}
