/*
 * Plays a window system in memory: calls are logged, then routed by window id. Ids in m_windows
 * belong to endpoints opened here and lead to their handlers; ids in m_answers stand for foreign
 * windows and only give a stored number. Sends and copy data run the handler inside the call,
 * while posts are queued and need a running event loop. The caller owns each endpoint, whose
 * destruction takes it out of the table, and a shared flag tells endpoints and queued calls when
 * the fake itself is gone.
 */
#pragma once

#include "platform/IWindowMessages.h"

#include <QCoreApplication>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QString>

#include <memory>

// Records every message sent, posted or broadcast. Windows opened through it live in the fake
// alone (ids from 1 up): a sent message or copy data reaches their handler at once, a posted one
// from the event loop; other windows can be added as known ids that answer a set result.
class FakeWindowMessages : public IWindowMessages
{
public:
    struct Call
    {
        QString what; // "send", "post", "copydata"
        quint32 window = 0;
        QString name;
        quint64 wParam = 0;
        qint64 lParam = 0;
        quint64 dataWord = 0;
        QByteArray data;
    };

    // Endpoints and queued calls may outlive the fake; they hold this flag too and leave the
    // fake's members alone once it is false.
    ~FakeWindowMessages() override { *m_alive = false; }

    std::unique_ptr<IWindowEndpoint> openEndpoint(
        const QString &title, WindowMessageHandler handler) override
    {
        // The number grows before use, so the first window is 1 and 0 stays free for findWindow's
        // no match.
        auto endpoint = std::make_unique<Endpoint>(this, ++m_lastId, title);
        m_windows.insert(endpoint->windowId(), { endpoint.get(), std::move(handler) });
        return endpoint;
    }
    quint32 findWindow(const QString &title) override
    {
        // Titles are compared as they are now, so a setTitle() counts at once. With equal titles
        // the lowest id wins, as the map is sorted by id, and opened windows come before added
        // ones.
        for (auto it = m_windows.cbegin(); it != m_windows.cend(); ++it) {
            if (it.value().endpoint->title() == title)
                return it.key();
        }
        return m_known.value(title, 0);
    }
    bool isWindow(quint32 window) override
    {
        return m_windows.contains(window) || m_answers.contains(window);
    }
    bool sendMessage(quint32 window, unsigned int message, quint64 wParam, qint64 lParam,
        qint64 *result = nullptr) override
    {
        Call c { QStringLiteral("send"), window, messageName(message), wParam, lParam, 0, {} };
        m_calls.append(c);
        return answer(window, toMessage(c, WindowMessage::Sent, message), result);
    }
    bool postMessage(quint32 window, unsigned int message, quint64 wParam, qint64 lParam) override
    {
        Call c { QStringLiteral("post"), window, messageName(message), wParam, lParam, 0, {} };
        m_calls.append(c);
        const WindowMessage m = toMessage(c, WindowMessage::Posted, message);
        // A broadcast goes to the opened windows alone and succeeds even when there are none.
        if (window == Broadcast) {
            for (quint32 id : m_windows.keys())
                queue(id, m);
            return true;
        }
        if (m_windows.contains(window)) {
            queue(window, m);
            return true;
        }
        // A post to an added window succeeds without being delivered to anything; an unknown id
        // fails.
        return m_answers.contains(window);
    }
    bool sendCopyData(quint32 window, quint64 wParam, quint64 dataWord, const QByteArray &data,
        qint64 *result = nullptr) override
    {
        Call c { QStringLiteral("copydata"), window, QString(), wParam, 0, dataWord, data };
        m_calls.append(c);
        return answer(window, toMessage(c, WindowMessage::CopyData, 0), result);
    }

    // A window of another program: found by its title, answering every send with result.
    void addWindow(quint32 window, const QString &title, qint64 result = 0)
    {
        m_known.insert(title, window);
        m_answers.insert(window, result);
    }
    const QList<Call> &calls() const { return m_calls; }
    // An empty name matches all messages. Copy data is logged without a name, so asking for it
    // with one gives 0.
    int count(const QString &what, const QString &name = QString()) const
    {
        int n = 0;
        for (const Call &c : m_calls)
            n += c.what == what && (name.isEmpty() || c.name == name) ? 1 : 0;
        return n;
    }
    void clear() { m_calls.clear(); }

private:
    struct Window
    {
        IWindowEndpoint *endpoint = nullptr;
        WindowMessageHandler handler;
    };

    class Endpoint : public IWindowEndpoint
    {
    public:
        Endpoint(FakeWindowMessages *owner, quint32 id, const QString &title)
            : m_owner(owner)
            , m_alive(owner->m_alive)
            , m_id(id)
            , m_title(title)
        {
        }
        ~Endpoint() override
        {
            if (*m_alive)
                m_owner->m_windows.remove(m_id);
        }
        quint32 windowId() const override { return m_id; }
        QString title() const override { return m_title; }
        bool setTitle(const QString &title) override
        {
            m_title = title;
            return true;
        }

    private:
        FakeWindowMessages *m_owner;
        std::shared_ptr<bool> m_alive;
        quint32 m_id;
        QString m_title;
    };

    static WindowMessage toMessage(const Call &c, WindowMessage::Kind kind, unsigned int message)
    {
        WindowMessage m;
        m.kind = kind;
        m.message = message;
        m.name = c.name;
        m.wParam = c.wParam;
        m.lParam = c.lParam;
        m.dataWord = c.dataWord;
        m.data = c.data;
        return m;
    }
    // An opened window without a handler answers 0. For an unknown id the call fails and *result
    // keeps its old value.
    bool answer(quint32 window, const WindowMessage &m, qint64 *result)
    {
        const auto it = m_windows.constFind(window);
        if (it != m_windows.constEnd()) {
            const qint64 r = it.value().handler ? it.value().handler(m) : 0;
            if (result)
                *result = r;
            return true;
        }
        if (!m_answers.contains(window))
            return false;
        if (result)
            *result = m_answers.value(window);
        return true;
    }
    void queue(quint32 window, const WindowMessage &m)
    {
        // The lambda takes its own share of the flag, since this may be dangling when it runs. The
        // window is looked up again by id then, so a post to an endpoint closed in the meantime is
        // dropped.
        std::shared_ptr<bool> alive = m_alive;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [this, alive, window, m] {
                if (!*alive)
                    return;
                const auto it = m_windows.constFind(window);
                if (it != m_windows.constEnd() && it.value().handler)
                    it.value().handler(m);
            },
            Qt::QueuedConnection);
    }

    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    quint32 m_lastId = 0;
    QMap<quint32, Window> m_windows;
    QMap<QString, quint32> m_known;
    QMap<quint32, qint64> m_answers;
    QList<Call> m_calls;
};
