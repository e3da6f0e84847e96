/*
 * Shows the course of one TCP connection attempt as text. The constructor ties the socket's state
 * and error signals to the log, startTest resets both and connects, and the signals then add lines
 * while an event loop runs. The two line functions turn Qt's enum values into translated texts.
 */
#include "shell/CNetworkTestDlg.h"

#include "foundation/Localizer.h"

#include <QTcpSocket>
#include <QTextEdit>

namespace {

QString text(const char *key)
{
    return Localizer::GetInstance()->Translate(QString::fromLatin1(key));
}

} // namespace

CNetworkTestDlg::CNetworkTestDlg(QWidget *parent, int width, int height)
    : CKxGeneralDialog(
        KX_SYSTEM_BUTTON_CLOSE, parent, width, height, QString(), true, 30, 0, 0, true)
{
    SetTitle(text("IDS_NETWORK_TEST_DLGTITLE"));
    m_pLog = new QTextEdit(this);
    m_pLog->setReadOnly(true);
    m_pLog->setFrameShape(QFrame::NoFrame);
    m_pLog->setContentsMargins(0, 0, 0, 0);
    SetContentWidget(m_pLog, true, true);
    // Made without a parent, so the destructor has to release it.
    m_pSocket = new QTcpSocket();
    connect(m_pSocket, &QAbstractSocket::stateChanged, this,
        [this](QAbstractSocket::SocketState state) { m_pLog->append(stateLine(int(state))); });
    connect(m_pSocket, &QAbstractSocket::errorOccurred, this,
        [this](QAbstractSocket::SocketError error) { m_pLog->append(errorLine(int(error))); });
}

CNetworkTestDlg::~CNetworkTestDlg()
{
    // Disconnected first, because abort can emit stateChanged, and the handler would then write to
    // the log of a dialog being destroyed.
    m_pSocket->disconnect(this);
    m_pSocket->abort();
    m_pSocket->deleteLater();
}

QString CNetworkTestDlg::stateLine(int state)
{
    switch (state) {
    case QAbstractSocket::UnconnectedState:
        return text("IDS_NETWORK_TEST_STATE_Unconnected");
    case QAbstractSocket::HostLookupState:
        return text("IDS_NETWORK_TEST_STATE_HostLookup");
    case QAbstractSocket::ConnectingState:
        return text("IDS_NETWORK_TEST_STATE_Connecting");
    case QAbstractSocket::ConnectedState:
        return text("IDS_NETWORK_TEST_STATE_ConnectedState");
    case QAbstractSocket::BoundState:
        return text("IDS_NETWORK_TEST_STATE_BoundState");
    case QAbstractSocket::ClosingState:
        return text("IDS_NETWORK_TEST_STATE_ClosingState");
    default:
        // A state without a text, such as ListeningState, gives an empty string.
        return QString();
    }
}

QString CNetworkTestDlg::errorLine(int error)
{
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError:
        return text("IDS_NETWORK_TEST_ERROR_ConnectionRefused");
    case QAbstractSocket::RemoteHostClosedError:
        return text("IDS_NETWORK_TEST_ERROR_RemoteHostClosed");
    case QAbstractSocket::HostNotFoundError:
        return text("IDS_NETWORK_TEST_ERROR_HostNotFound");
    case QAbstractSocket::SocketAccessError:
        return text("IDS_NETWORK_TEST_ERROR_SocketAccess");
    case QAbstractSocket::NetworkError:
        return text("IDS_NETWORK_TEST_ERROR_Network");
    default:
        // Errors without a text of their own show their number: SocketTimeoutError ends in 5.
        return QStringLiteral("unknow error %1").arg(error);
    }
}

void CNetworkTestDlg::startTest(const QString &host, int port)
{
    m_pLog->clear();
    // connectToHost refuses a socket that is still connecting or connected, so an earlier attempt
    // is dropped first.
    m_pSocket->abort();
    // Clamped before the cast, which would otherwise wrap: 70000 becomes 65535 rather than 4464,
    // and -1 becomes 0.
    m_pSocket->connectToHost(host, quint16(qBound(0, port, 65535)), QIODevice::ReadWrite,
        QAbstractSocket::AnyIPProtocol);
}

void CNetworkTestDlg::runTest(const QString &host, int port)
{
    // connectToHost returns without waiting, so the attempt goes on inside the event loop of exec.
    startTest(host, port);
    exec();
}

QString CNetworkTestDlg::logText() const
{
    return m_pLog->toPlainText();
}
