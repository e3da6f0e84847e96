/*
 * Keeps shared files in one map across teams, keyed by shared-file id. Reading or removing by id
 * is a direct lookup, while the team methods walk the whole map and compare the team account,
 * converted to UTF-8 once per call.
 */
#include "models/people/CIMGroupShareFileModel.h"

CIMGroupShareFileModel::CIMGroupShareFileModel() = default;
CIMGroupShareFileModel::CIMGroupShareFileModel(const CIMGroupShareFileModel &other) = default;
CIMGroupShareFileModel &
CIMGroupShareFileModel::operator=(const CIMGroupShareFileModel &other) = default;
CIMGroupShareFileModel::~CIMGroupShareFileModel() = default;

bool CIMGroupShareFileModel::addShareFile(CGroupSharedFileItem &item)
{
    m_files[item.getShareFileId()] = item;
    return true;
}

bool CIMGroupShareFileModel::getGroupShareFile(int id, CGroupSharedFileItem &item) const
{
    const auto found = m_files.find(id);
    if (found == m_files.end())
        return false;
    // The clone runs from the held item into the caller's, so the model keeps its own.
    item.clone(found->second);
    return true;
}

bool CIMGroupShareFileModel::getGroupShareFiles(const QString &teamId,
                                                QList<CGroupSharedFileItem> &out) const
{
    const std::string team = teamId.toUtf8().toStdString();
    // Matches are appended to what the list already holds, and a team without files still gives
    // true.
    for (const auto &file : m_files)
        if (file.second.getTeamAccount() == team)
            out.append(file.second);
    return true;
}

bool CIMGroupShareFileModel::removeAll(const QString &teamId)
{
    const std::string team = teamId.toUtf8().toStdString();
    for (auto it = m_files.begin(); it != m_files.end();) {
        if (it->second.getTeamAccount() == team)
            it = m_files.erase(it);
        else
            ++it;
    }
    return true;
}

// False means that no file with this id was held.
bool CIMGroupShareFileModel::removeShareFile(int id)
{
    return m_files.erase(id) != 0;
}

bool CIMGroupShareFileModel::searchGroupShareFile(const QString &,
                                                  QList<CGroupSharedFileItem> &) const
{
    return false;
}
