#pragma once

#include "models/CIMSearchHistroyItem.h"
#include "runtime/KxCore2Global.h"

#include <QList>
#include <QString>

enum SEARCHHISTORY_MODEL_TYPE {
    SEARCHHISTORY_MODEL_TYPE_ORG = 1,
};

// The keys the signed-in user searched, newest first, in tb_org_search_history of org.db.
class KXCORE2_EXPORT CIMSearchHistoryModel
{
public:
    CIMSearchHistoryModel();
    ~CIMSearchHistoryModel();

    // The ten newest entries; with a key, those whose text contains it.
    QList<CIMSearchHistroyItem> getSearchHistory(
        const QString &uid, const QString &key, SEARCHHISTORY_MODEL_TYPE type);
    // Moves the key to the top of the history (one row per user, key and type). False always.
    bool setSearchKey(const QString &uid, const QString &key, SEARCHHISTORY_MODEL_TYPE type);
    // Every entry of the user, of every type.
    bool clearHistory(const QString &uid, SEARCHHISTORY_MODEL_TYPE type);
};
