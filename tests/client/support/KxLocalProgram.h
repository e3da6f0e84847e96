#pragma once

// A local program beside the client, as the single-sign-on callers are: a thread with a window
// of its own in the client's window folder that sends one copy-data request to the client's
// main window ("VelkaConnectWin") and keeps the answers its window takes while it waits.

#include "platform/CWindowMessages.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QThread>
#include <QtEndian>

#include <initializer_list>
#include <memory>

namespace kxclienttest {

// 32-bit little-endian words, as a request's head is written.
inline QByteArray littleEndianWords(std::initializer_list<qint32> values)
{
    QByteArray bytes;
    for (qint32 value : values) {
        char word[4];
        qToLittleEndian<qint32>(value, word);
        bytes.append(word, 4);
    }
    return bytes;
}

class LocalProgram : public QThread
{
public:
    LocalProgram(const QString &folder, const QByteArray &request, quint64 wParam = 256)
        : m_folder(folder)
        , m_request(request)
        , m_wParam(wParam)
    {
    }

    void run() override
    {
        CWindowMessages messages(m_folder);
        std::unique_ptr<IWindowEndpoint> window = messages.openEndpoint(
            QStringLiteral("fake local program"), [this](const WindowMessage &message) {
                if (message.kind == WindowMessage::CopyData)
                    m_answers.append(message);
                return qint64(0);
            });
        m_window = window->windowId();
        const quint32 client = messages.findWindow(QStringLiteral("VelkaConnectWin"));
        m_taken = client && messages.sendCopyData(client, m_wParam, m_window, m_request);
    }

    QString m_folder;
    QByteArray m_request;
    quint64 m_wParam = 256;
    quint32 m_window = 0;
    bool m_taken = false;
    QList<WindowMessage> m_answers;
};

} // namespace kxclienttest
