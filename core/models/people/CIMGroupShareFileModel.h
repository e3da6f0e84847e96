#pragma once

#include "runtime/KxCore2Global.h"
#include "store/CGroupSharedFileItem.h"

#include <QList>
#include <QString>

#include <map>

// The files shared in the user's teams, by shared-file id, as the team share-file handler
// reports them. GUI thread only.
class KXCORE2_EXPORT CIMGroupShareFileModel
{
public:
    CIMGroupShareFileModel();
    CIMGroupShareFileModel(const CIMGroupShareFileModel &other);
    CIMGroupShareFileModel &operator=(const CIMGroupShareFileModel &other);
    ~CIMGroupShareFileModel();

    // Replaces an item with the same id; true.
    bool addShareFile(CGroupSharedFileItem &item);
    // A copy of the held item; a miss leaves both the model and the item as they were.
    bool getGroupShareFile(int id, CGroupSharedFileItem &item) const;
    // The team's files (exact id), ascending by shared-file id; true.
    bool getGroupShareFiles(const QString &teamId, QList<CGroupSharedFileItem> &out) const;
    bool removeAll(const QString &teamId);
    bool removeShareFile(int id);
    // There is no search of shared files: false, the list untouched.
    bool searchGroupShareFile(const QString &key, QList<CGroupSharedFileItem> &out) const;

private:
    std::map<int32_t, CGroupSharedFileItem> m_files;
};
