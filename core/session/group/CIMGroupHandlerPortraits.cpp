// The team handler's portrait calls, carried out by the team portraits beside it.
#include "session/group/CIMGroupHandler.h"

#include "session/group/GroupLog.h"
#include "session/teamservices/CGroupPortraits.h"

// The path is an empty string while there are no portraits, so a caller has to cope with an empty
// result.
QString CIMGroupHandler::getPortraitPath(const QString &teamId, const QString &headInfo, int type)
{
    return m_pPortraits ? m_pPortraits->getPortraitPath(teamId, headInfo, type) : QString();
}

// Asks the class rather than the object, so this needs no null check and gives a path even while
// m_pPortraits is null.
QString CIMGroupHandler::getLocalPortraitPath(const QString &teamId, const QString &ext)
{
    return CGroupPortraits::getLocalPortraitPath(teamId, ext);
}

int CIMGroupHandler::fetchGroupPortrait(const QString &teamId, const QString &url, bool force)
{
    // The result is 0 without portraits; otherwise the portraits' own result is handed back
    // unchanged.
    if (!m_pPortraits) {
        qCInfo(lcKxGroup, "team portraits are not set up; nothing is fetched");
        return 0;
    }
    return m_pPortraits->fetchGroupPortrait(teamId, url, force);
}

int CIMGroupHandler::uploadGroupPortrait(const QString &teamId, const QString &filePath)
{
    // Handled as in fetchGroupPortrait(): 0 comes back and no command is made.
    if (!m_pPortraits) {
        qCInfo(lcKxGroup, "team portraits are not set up; nothing is sent");
        return 0;
    }
    return m_pPortraits->uploadGroupPortrait(teamId, filePath);
}
