#pragma once

#include <QString>

// One team of a team search (a search-result row's build job): what the row shows of it.
struct CTeamSearchRecord
{
    QString m_teamId;
    QString m_name;
    QString m_intro;
};
