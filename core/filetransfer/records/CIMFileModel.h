#pragma once

#include "filetransfer/records/CFileItem.h"
#include "runtime/KxCore2Global.h"

#include <QList>
#include <QString>

class ImDbDatabase;
class tb_fileRecord;

// Reads and writes file records in the signed-in user's file database; holds none itself.
// Copies work on the same database.
class KXCORE2_EXPORT CIMFileModel
{
public:
    CIMFileModel();
    CIMFileModel(const CIMFileModel &other) = default;
    CIMFileModel &operator=(const CIMFileModel &other) = default;

    bool addFile(CFileItem &item);
    bool addOrUpdateFile(CFileItem &item);
    bool updateFile(CFileItem &item);
    bool deleteFile(unsigned int fileId);
    // The text key is a task id: the record whose task id equals it (bound as a value).
    bool getFile(const QString &key, CFileItem &item);
    bool deleteFile(const QString &key);
    // Always false; the list is left as it is.
    bool getUnHandlerOnlineFiles(QList<CFileItem> &items);

private:
    static void fileItem2tb_fileRecord(const CFileItem &item, tb_fileRecord &record);
    static void tb_fileRecord2fileItem(const tb_fileRecord &record, CFileItem &item);

    ImDbDatabase *m_pDb = nullptr;
};
