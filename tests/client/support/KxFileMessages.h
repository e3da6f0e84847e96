#pragma once

// Files in messages for the client's transfer tests: a stored offer of bob's, and a file put on
// the local server's file service through a transfer list of its own.

#include "KxTestLoop.h"
#include "fileshare/CKXFileTransmit.h"
#include "filetransfer/CIMFileTransferManager.h"
#include "session/messages/CMessageObj.h"
#include "store/messages/CMessageItem.h"

#include <QObject>
#include <QSignalSpy>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace kxclienttest {

// A message of bob to alice holding one file object.
inline CMessageItem bobsFileMessage(
    const QString &id, const QString &name, quint64 size, bool online, const QString &taskId)
{
    auto *file = new CMessageFileObj();
    file->setFileName(name.toStdString());
    file->setFileSize(size);
    file->setIsOnline(online);
    file->setTaskId(taskId.toStdString());
    QList<CMessageObj *> objects { file };
    QStringList mentions;
    QString path;
    CMessageItem item;
    EXPECT_TRUE(CMessageItem::genMessageItem(
        QStringLiteral("alice"), objects, QStringLiteral("p2p"), mentions, &item, path));
    CMessageItem::FreeMessageObjList(objects);
    item.m_strMsgID = id;
    item.m_strFromJID = QStringLiteral("bob");
    item.m_strToJID = QStringLiteral("alice");
    return item;
}

// Uploads the file offline through a list of its own (owner: the list's host window, may be
// null); its task id on the file server, empty when it did not finish.
inline QString uploadOfflineFile(const QString &path, QWidget *owner)
{
    CKXFileTransmit list(QStringLiteral("bob"), QStringLiteral("p2p"), owner);
    QString taskId;
    QObject::connect(CIMFileTransferManager::GetInstance(), &CIMFileTransferManager::taskFinished,
        &list, [&](const QString &, const CIMFileTaskParam &task) { taskId = task.getTaskId(); });
    QSignalSpy done(&list, &CKXFileTransmit::AllTaskIsFinished);
    EXPECT_TRUE(list.AddUploadTask(path, true, false));
    EXPECT_TRUE(kxtest::waitUntil([&] { return done.size() == 1; }, 20000));
    return taskId;
}

} // namespace kxclienttest
