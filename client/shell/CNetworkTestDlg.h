#pragma once

#include "foundation/CKxGeneralDialog.h"

#include <QAbstractSocket>

class QTcpSocket;
class QTextEdit;

// The login's connection test: one TCP connection to the message server, every state change
// and error of the socket written as a line of its log. No time-out of its own.
class CNetworkTestDlg : public CKxGeneralDialog
{
    Q_OBJECT
public:
    CNetworkTestDlg(QWidget *parent, int width, int height);
    ~CNetworkTestDlg() override;

    // Empties the log and connects; the lines arrive while the event loop runs.
    void startTest(const QString &host, int port);
    // startTest, then the dialog modally.
    void runTest(const QString &host, int port);

    QString logText() const;
    // The line of a socket state or error.
    static QString stateLine(int state);
    static QString errorLine(int error);

private:
    QTextEdit *m_pLog = nullptr;
    QTcpSocket *m_pSocket = nullptr;
};
