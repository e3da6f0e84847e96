/*
 * Lets tests check what the main window asks for as plain strings, without opening the real
 * windows. A request reaches RecordingFactory, which writes it to its log and returns a FakeChat,
 * a FakeCombined or a small dialog. A FakeChat gets a pointer to that same log and adds later
 * calls and its own deletion, so a single list shows requests and calls in the order they
 * happened.
 */
#pragma once

// The main window over a core signed in to the local server as alice, on an X server of its own
// at the UI factor of its screen, with a window factory that records what it is asked and makes
// small stand-in windows.

#include "KxClientCoreTest.h"
#include "KxClientWindows.h"
#include "KxTestLoop.h"
#include "controls/CKxControls.h"
#include "foundation/CKxGeneralDialog.h"
#include "foundation/CSkinStyle.h"
#include "foundation/CUIEventInstance.h"
#include "foundation/ClientServices.h"
#include "mainwindow/CMainDialog.h"
#include "mainwindow/IMainWindowFactory.h"

#include <QStringList>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace kxmaintest {

// A chat window as the main window sees it: a plain top-level widget that records its calls.
class FakeChat : public IChatWindow
{
public:
    FakeChat(int type, const QString &jid, QStringList *log)
        : m_type(type)
        , m_jid(jid)
        , m_log(log)
    {
        m_window.resize(598, 522);
    }
    // Logging the deletion lets a test see when a chat was destroyed. It also means that the log
    // has to outlive the chat.
    ~FakeChat() override { *m_log << QStringLiteral("deleted(%1)").arg(m_jid); }
    // The widget is a member of this object, so it goes away with the chat and must never be
    // deleted on its own.
    QWidget *widget() override { return &m_window; }
    int chatType() const override { return m_type; }
    void OnNewMessage(CMessageItem *) override { note("OnNewMessage"); }
    void OnMessageSendFailed(const QString &) override { note("OnMessageSendFailed"); }
    void CheckNewMessage() override { note("CheckNewMessage"); }
    void SendReadNotices() override { note("SendReadNotices"); }
    void ShakeWindow() override { note("ShakeWindow"); }
    void ShowHeadPhoto(bool show) override { note(show ? "ShowHeadPhoto(1)" : "ShowHeadPhoto(0)"); }
    // This call and the other empty ones leave no trace in the log, so a test cannot tell from it
    // whether they were made.
    void checkOnlineFileMsg(CMessageItem *) override { }
    void ShowInputtingTip(const QString &, bool) override { }
    void OnGroupMemberRemoved(const QString &, const QString &, int) override { }
    void OnDiscussionMemberRemoved(const QString &, int) override { }
    void SendFile() override { note("SendFile"); }

    QString jid() const { return m_jid; }

private:
    // Writes the jid before the call, for example "bob:ShakeWindow", so that the calls of several
    // chats can be told apart in the shared log.
    void note(const char *what)
    {
        *m_log << QStringLiteral("%1:%2").arg(m_jid, QLatin1String(what));
    }

    int m_type;
    QString m_jid;
    QStringList *m_log;
    QWidget m_window;
};

// Keeps chats by jid without owning them: destroying this window or removing a page leaves the
// chat alive.
class FakeCombined : public ICombinedChatWindow
{
public:
    QWidget *widget() override { return &m_window; }
    void AddChatDialog(const QString &jid, IChatWindow *chat, bool) override
    {
        // A second chat for the same jid is ignored and the first stays.
        if (!m_pages.contains(jid))
            m_pages.insert(jid, chat);
    }
    // Looks the jid up by pointer without touching the chat. For a chat that is not there, key()
    // gives an empty string, and nothing is removed unless a page has an empty jid.
    void RemoveChatDialog(IChatWindow *chat) override { m_pages.remove(m_pages.key(chat)); }
    bool HasChatDialog(const QString &jid) const override { return m_pages.contains(jid); }
    int ChatDialogCount() const override { return m_pages.size(); }
    IChatWindow *CurrentChatDialog() const override
    {
        // The map is sorted by jid, so this is the lowest one and not the last added or shown:
        // after adding "carol" and then "bob" it is bob's chat.
        return m_pages.isEmpty() ? nullptr : m_pages.first();
    }
    void ShowChatDialog(const QString &) override { }
    void NotifyNewMessage(const QString &, bool) override { }
    void OnMessageNotificationRemoved(const QString &) override { }
    void OnNotificationListChanged(bool, bool) override { }

    QMap<QString, IChatWindow *> m_pages;
    QWidget m_window;
};

// The factory: what it made and was asked, in order.
class RecordingFactory : public IMainWindowFactory
{
public:
    IChatWindow *createChatWindow(QWidget *, int type, const QString &jid, const QString &) override
    {
        log << QStringLiteral("createChatWindow(%1,%2)").arg(jid).arg(type);
        // The factory keeps no pointer to the chat; whoever asked for it has to delete it.
        return new FakeChat(type, jid, &log);
    }
    ICombinedChatWindow *createCombinedChatWindow() override
    {
        log << QStringLiteral("createCombinedChatWindow()");
        // Only the latest combined window is remembered, and it is not owned here: use the pointer
        // only while that window lives.
        combined = new FakeCombined;
        return combined;
    }
    CKxGeneralDialog *createAddFriendDialog(int tab) override
    {
        log << QStringLiteral("createAddFriendDialog(%1)").arg(tab);
        return dialog();
    }
    CKxGeneralDialog *createGroupSystemNoticeDialog() override
    {
        log << QStringLiteral("createGroupSystemNoticeDialog()");
        return dialog();
    }
    CKxGeneralDialog *createChatHistoryDialog() override
    {
        log << QStringLiteral("createChatHistoryDialog()");
        return dialog();
    }
    CKxGeneralDialog *createChangeHeadPhotoDialog(const QString &path) override
    {
        log << QStringLiteral("createChangeHeadPhotoDialog(%1)").arg(path);
        return dialog();
    }
    CKxGeneralDialog *createNewGroupDialog(int mode, bool restricted, const QString &text,
        const QStringList &members, const QStringList &fixed) override
    {
        // Mode 1, restricted, text "Ops", members bob and carol and fixed alice give
        // "createNewGroupDialog(1,1,Ops,bob,carol,alice)". Both lists are joined with commas, so
        // the text does not show where one ends and the next begins.
        log << QStringLiteral("createNewGroupDialog(%1,%2,%3,%4,%5)")
                   .arg(mode)
                   .arg(restricted)
                   .arg(text, members.join(QLatin1Char(',')), fixed.join(QLatin1Char(',')));
        return dialog();
    }
    bool openMyPhoneWindow() override
    {
        log << QStringLiteral("openMyPhoneWindow()");
        return true;
    }
    // Only recorded, so the test process goes on running.
    void exitProgram() override { log << QStringLiteral("exitProgram()"); }
    bool showSettings() override
    {
        log << QStringLiteral("showSettings()");
        return true;
    }
    bool showServiceDesk() override
    {
        log << QStringLiteral("showServiceDesk()");
        return true;
    }

    static CKxGeneralDialog *dialog()
    {
        return new CKxGeneralDialog(1, nullptr, 200, 150, QString(), true, 30, 0, 0, true);
    }

    QStringList log;
    FakeCombined *combined = nullptr;
};

class MainDialogX11 : public kxclienttest::ClientCoreTest
{
protected:
    void SetUp() override;
    void TearDown() override;
    // A new main window (the old one deleted first).
    CMainDialog *makeWindow(const MainDialogDesktop &desktop = MainDialogDesktop());
    QString suffix() const { return QString::number(f.factor()); }

    kxclienttest::ScreenFactor f;
    std::shared_ptr<RecordingFactory> factory;
    // Declared after the factory and therefore destroyed before it, so the factory's log is still
    // there if the window deletes chats on its way out.
    std::unique_ptr<CMainDialog> window;
};

} // namespace kxmaintest
