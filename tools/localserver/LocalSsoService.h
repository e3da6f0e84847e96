#pragma once

#include "LocalFixture.h"
#include "LocalHttpServer.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class LocalHttpRequest;

// The single-sign-on service's SOAP operation LoggedIn (SOAP 1.1, document/literal), on the
// HTTPS listener only, at the fixture's "sso" "path". The request's userName and password are
// those of a fixture user (user name, mobile or e-mail with the password); the answer carries
// the entries "SessionToken" (a fresh text per call) and "OAM_ID", code 0, or the refusing
// code with "password wrong". Its envelopes are read and written by code of its own, never
// the client's SOAP library.
class CLocalSsoService
{
public:
    enum class Answer {
        Normal,
        Refuse, // the refusing code, with the usual entries still in the data
        Fault, // HTTP 500 with a SOAP fault
        NoMessage, // a result without its message element
        Silent, // no answer at all: the client waits for its time limit
    };

    // One request as received.
    struct Call
    {
        QString userName;
        QString password;
        QString userIp;
        // Local names of the request element's children, in order.
        QStringList order;
        // The namespace of the request element.
        QString requestNamespace;
        QByteArray body;
    };

    explicit CLocalSsoService(const CLocalFixture &fixture);

    // The LocalHttpServer service entry.
    bool handle(const LocalHttpRequest &request, bool tls, LocalHttpServer::Reply &reply);

    QString path() const { return m_path; }
    QString targetNamespace() const { return m_namespace; }
    void setAnswer(Answer answer) { m_answer = answer; }
    // The data entries of every successful answer from now on, in order (key, value), in
    // place of the usual two.
    void setEntries(const QList<QPair<QString, QString>> &entries);
    int refuseCode() const { return m_refuseCode; }
    int callCount() const { return m_calls.size(); }
    QList<Call> calls() const { return m_calls; }

private:
    bool parse(const QByteArray &body, Call &call) const;
    QByteArray answerBody(int code, const QString &message,
        const QList<QPair<QString, QString>> &entries, bool withMessage) const;
    static QByteArray faultBody(const QString &text);
    bool knows(const QString &account, const QString &password) const;

    CLocalFixture m_fixture;
    QString m_path;
    QString m_namespace;
    int m_refuseCode = 2001;
    Answer m_answer = Answer::Normal;
    bool m_entriesSet = false;
    QList<QPair<QString, QString>> m_entries;
    QList<Call> m_calls;
};
