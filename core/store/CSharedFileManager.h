#pragma once

#include "runtime/KxCore2Global.h"

#include <QList>
#include <QString>

class CMessageHistoryManager;
class CSharedFileItem;

// The ShareFiles table of the signed-in user's history database: one statement per operation,
// no state. Without an open history database it does nothing.
class KXCORE2_EXPORT CSharedFileManager
{
public:
    // The history whose connection the statements run on (not owned; may be null).
    explicit CSharedFileManager(CMessageHistoryManager *history = nullptr);

    // The new row's id, or 0.
    int addSharedFile(CSharedFileItem *item);
    // New items owned by the caller.
    QList<CSharedFileItem *> getSharedFiles(const QString &jid);
    bool updateSharedFile(CSharedFileItem *item);
    bool removeSharedFile(int id);

private:
    CMessageHistoryManager *m_pHistory;
};
