/*
 * Answers the SOAP LoggedIn call of a single-sign-on service over TLS. handle() filters by path
 * and method, lets parse() read the envelope, records the call, and then builds a reply with
 * answerBody() or faultBody(). The answer mode is consulted before the credentials, so a test can
 * force a result whatever was sent. The recorded calls also feed the session token, whose number
 * is their count.
 */
#include "LocalSsoService.h"

#include "LocalHttpRequest.h"

#include <QJsonObject>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

const QString kEnvelopeNs = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");
const QString kDefaultPath = QStringLiteral("/velkaidm-ssows/sumwebservice/accessServiceImpl/");
const QString kDefaultNamespace = QStringLiteral("http://sumwebservice.velkaidm.velka.example/");

} // namespace

// Path, namespace and refusal code come from the fixture's "sso" section, each with its own
// default. The namespace is used both to recognise requests and to write answers.
CLocalSsoService::CLocalSsoService(const CLocalFixture &fixture)
    : m_fixture(fixture)
{
    const QJsonObject sso = fixture.root.value(QStringLiteral("sso")).toObject();
    m_path = sso.value(QStringLiteral("path")).toString(kDefaultPath);
    m_namespace = sso.value(QStringLiteral("namespace")).toString(kDefaultNamespace);
    m_refuseCode = sso.value(QStringLiteral("refuseCode")).toInt(2001);
}

// The flag tells a deliberately empty list from one never set: after setting an empty list,
// answers carry no entries rather than the usual two.
void CLocalSsoService::setEntries(const QList<QPair<QString, QString>> &entries)
{
    m_entriesSet = true;
    m_entries = entries;
}

bool CLocalSsoService::handle(
    const LocalHttpRequest &request, bool tls, LocalHttpServer::Reply &reply)
{
    // Over plain HTTP the right path is also declined, with the reply untouched and no call
    // recorded.
    if (request.normalPath() != m_path || !tls)
        return false;
    if (request.method() != "POST") {
        reply.status = 405;
        reply.contentType = "text/plain";
        reply.body = "POST a SOAP envelope";
        return true;
    }
    Call call;
    call.body = request.body();
    reply.contentType = "text/xml; charset=utf-8";
    // An unreadable request is recorded too, with its raw body and whatever parse() had filled in
    // by then.
    if (!parse(request.body(), call)) {
        m_calls.append(call);
        reply.status = 500;
        reply.body = faultBody(QStringLiteral("no LoggedInRequest in the body"));
        return true;
    }
    m_calls.append(call);

    const QString user = call.userName;
    // The call is already in the list, so the first one from "anna" gives "session-anna-1" and her
    // next "session-anna-2" if no other call comes between. Unreadable requests count as well.
    // OAM_ID stays the same for a user.
    const QList<QPair<QString, QString>> usual = {
        { QStringLiteral("SessionToken"),
            QStringLiteral("session-%1-%2").arg(user).arg(m_calls.size()) },
        { QStringLiteral("OAM_ID"), QStringLiteral("oam-%1").arg(user) },
    };
    const QList<QPair<QString, QString>> entries = m_entriesSet ? m_entries : usual;
    // Each mode except Normal returns here without looking at the password.
    switch (m_answer) {
    case Answer::Silent:
        reply.silent = true;
        return true;
    case Answer::Fault:
        reply.status = 500;
        reply.body = faultBody(QStringLiteral("the service is down"));
        return true;
    case Answer::NoMessage:
        reply.body = answerBody(0, QString(), entries, false);
        return true;
    case Answer::Refuse:
        // A forced refusal still carries the entries, unlike the wrong-password answer below,
        // which has none.
        reply.body = answerBody(m_refuseCode, QStringLiteral("refused"), entries, true);
        return true;
    case Answer::Normal:
        break;
    }
    if (!knows(call.userName, call.password))
        reply.body = answerBody(m_refuseCode, QStringLiteral("password wrong"), {}, true);
    else
        reply.body = answerBody(0, QStringLiteral("ok"), entries, true);
    return true;
}

// An empty password is refused even if the fixture's user has an empty one.
bool CLocalSsoService::knows(const QString &account, const QString &password) const
{
    const CLocalUser *user = m_fixture.findUser(account);
    return user && !password.isEmpty() && user->password == password;
}

// Looks for the SOAP Body, then expects LoggedInRequest as the first element inside it. The call
// is filled along the way, so a false result can still leave useful values in it.
bool CLocalSsoService::parse(const QByteArray &body, Call &call) const
{
    QXmlStreamReader xml(body);
    bool inBody = false;
    bool found = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        // Everything before Body, such as a SOAP header and its children, is passed over.
        if (!inBody) {
            inBody = xml.name() == QLatin1String("Body") && xml.namespaceUri() == kEnvelopeNs;
            continue;
        }
        if (xml.name() != QLatin1String("LoggedInRequest"))
            return false;
        call.requestNamespace = xml.namespaceUri().toString();
        // A wrong namespace makes the result false, but the children are still read so that the
        // recorded call shows what was sent.
        found = call.requestNamespace == m_namespace;
        while (xml.readNextStartElement()) {
            const QString name = xml.name().toString();
            // Has to be read before readElementText(), which moves the reader on to the child's
            // end tag. That move is also what lets the loop find the next sibling.
            const bool ours = xml.namespaceUri() == m_namespace;
            const QString value = xml.readElementText();
            // Names are listed in the order sent, including unknown ones and those of another
            // namespace, whose values are not taken over.
            call.order << name;
            if (!ours)
                continue;
            if (name == QLatin1String("userName"))
                call.userName = value;
            else if (name == QLatin1String("password"))
                call.password = value;
            else if (name == QLatin1String("userIP"))
                call.userIp = value;
        }
        // Reading stops after the request, so errors further on in the envelope go unnoticed; a
        // document broken inside the request fails at the check below.
        break;
    }
    return found && !xml.hasError();
}

// Writes the entries as key and value pairs in the given order. When withMessage is false the
// message element is left out altogether, and code and message are ignored.
QByteArray CLocalSsoService::answerBody(int code, const QString &message,
    const QList<QPair<QString, QString>> &entries, bool withMessage) const
{
    QByteArray out;
    QXmlStreamWriter xml(&out);
    xml.writeStartDocument();
    // Declared before the first element, both prefixes land on Envelope and serve the whole
    // document.
    xml.writeNamespace(kEnvelopeNs, QStringLiteral("soapenv"));
    xml.writeNamespace(m_namespace, QStringLiteral("tns"));
    xml.writeStartElement(kEnvelopeNs, QStringLiteral("Envelope"));
    xml.writeStartElement(kEnvelopeNs, QStringLiteral("Body"));
    xml.writeStartElement(m_namespace, QStringLiteral("LoggedInResponse"));
    xml.writeStartElement(m_namespace, QStringLiteral("returnData"));
    for (const auto &entry : entries) {
        xml.writeStartElement(m_namespace, QStringLiteral("data"));
        xml.writeTextElement(m_namespace, QStringLiteral("key"), entry.first);
        xml.writeTextElement(m_namespace, QStringLiteral("value"), entry.second);
        xml.writeEndElement();
    }
    if (withMessage) {
        xml.writeStartElement(m_namespace, QStringLiteral("message"));
        xml.writeTextElement(m_namespace, QStringLiteral("code"), QString::number(code));
        xml.writeTextElement(m_namespace, QStringLiteral("message"), message);
        xml.writeEndElement();
    }
    xml.writeEndElement(); // returnData
    xml.writeEndElement(); // LoggedInResponse
    xml.writeEndElement(); // Body
    xml.writeEndElement(); // Envelope
    xml.writeEndDocument();
    return out;
}

QByteArray CLocalSsoService::faultBody(const QString &text)
{
    QByteArray out;
    QXmlStreamWriter xml(&out);
    xml.writeStartDocument();
    xml.writeNamespace(kEnvelopeNs, QStringLiteral("soapenv"));
    xml.writeStartElement(kEnvelopeNs, QStringLiteral("Envelope"));
    xml.writeStartElement(kEnvelopeNs, QStringLiteral("Body"));
    xml.writeStartElement(kEnvelopeNs, QStringLiteral("Fault"));
    // The two fault fields carry no namespace, as SOAP 1.1 has it. The value's "soapenv" must
    // match the prefix declared above, since it is plain text that the writer does not adjust.
    xml.writeTextElement(QStringLiteral("faultcode"), QStringLiteral("soapenv:Server"));
    xml.writeTextElement(QStringLiteral("faultstring"), text);
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
    return out;
}
