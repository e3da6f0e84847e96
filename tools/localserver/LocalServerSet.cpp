#include "LocalServerSet.h"

#include "LocalImServer.h"

CLocalServerSet::CLocalServerSet(QObject *parent) : QObject(parent) {}

CLocalServerSet::~CLocalServerSet() = default;

bool CLocalServerSet::start(const CLocalFixture &fixture, const CLocalServerOptions &options,
                            QString *error)
{
    m_pImServer = new CLocalImServer(fixture, this);
    if (!m_pImServer->listen(options.imPort)) {
        if (error)
            *error = QStringLiteral("cannot listen for IM on 127.0.0.1:%1").arg(options.imPort);
        return false;
    }
    return true;
}

QStringList CLocalServerSet::portLines() const
{
    QStringList lines;
    if (m_pImServer)
        lines << QStringLiteral("im_port=%1").arg(m_pImServer->port());
    return lines;
}
