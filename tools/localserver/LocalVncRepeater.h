#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class QTcpServer;
class QTcpSocket;
class QTimer;

// The remote-help repeater. Both ends of a session connect and send a 250-byte greeting that
// begins with their connection id (zero-padded); two connections with equal ids are joined and
// relay bytes both ways, also the bytes one end sent before its partner came. A connection
// that has no partner, or no whole greeting, when its time-out passes is dropped; so is one
// whose greeting holds no id. Closing one end closes the other.
class CLocalVncRepeater : public QObject
{
    Q_OBJECT
public:
    static constexpr int GreetingSize = 250;

    explicit CLocalVncRepeater(QObject *parent = nullptr);
    ~CLocalVncRepeater() override;

    // 127.0.0.1; port 0 takes any free port.
    bool listen(quint16 port);
    quint16 port() const;
    // How long a connection waits for its greeting and its partner (30 s by default).
    void setPairTimeout(int ms) { m_nPairTimeoutMs = ms; }
    int pairTimeout() const { return m_nPairTimeoutMs; }

    int waitingCount() const { return m_waiting.size(); }
    int relayCount() const { return m_nRelays; }
    // The ids joined so far, in order.
    QStringList pairedIds() const { return m_paired; }

signals:
    void paired(const QString &id);
    // A connection went without a partner: its id, empty when its greeting never came whole.
    void dropped(const QString &id);

private:
    struct Waiting
    {
        QPointer<QTcpSocket> socket;
        QByteArray received; // the greeting and whatever followed it
        QString id;
        QTimer *timer = nullptr;
    };

    void accept();
    void readGreeting(QTcpSocket *socket);
    void drop(QTcpSocket *socket);
    void join(QTcpSocket *first, QTcpSocket *second, const QString &id);

    QTcpServer *m_pServer = nullptr;
    int m_nPairTimeoutMs = 30000;
    QHash<QTcpSocket *, Waiting> m_waiting;
    int m_nRelays = 0;
    QStringList m_paired;
};
