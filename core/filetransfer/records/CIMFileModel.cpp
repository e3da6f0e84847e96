/*
 * Stores and finds file records by copying a CFileItem to or from a tb_fileRecord and handing that
 * to the file table of one shared database object. Writes convert the item first and then call the
 * table; a lookup by task id selects rows and converts the first one back. Each operation returns
 * false when there is no database object.
 */
#include "filetransfer/records/CIMFileModel.h"

#include "directory/db/ImDbDatabase.h"
#include "directory/db/tb_fileTable.h"

// CIMModels::pointUserDatabases may have moved the shared database to another file; the move takes
// effect at the next init, which making a model triggers.
CIMFileModel::CIMFileModel()
    : m_pDb(ImDbDatabase::getFileInstance())
{
    if (m_pDb)
        m_pDb->init();
}

// Must mirror tb_fileRecord2fileItem: a field missing from either one is lost on a round trip.
void CIMFileModel::fileItem2tb_fileRecord(const CFileItem &item, tb_fileRecord &record)
{
    record.setfile_id(item.getFileId());
    record.setfile_path(item.getFilePath());
    record.settask_id(item.getTaskId());
    record.setfile_size(item.getFileSize());
    record.setmd5(item.getMd5());
    record.setstate(item.getFileState());
    record.setfile_type(item.getFileType());
    record.setcreate_time(item.getCreateDate());
    record.setupdate_time(item.getUpdateDate());
}

void CIMFileModel::tb_fileRecord2fileItem(const tb_fileRecord &record, CFileItem &item)
{
    item.setFileId(record.getfile_id());
    item.setFilePath(record.getfile_path());
    item.setTaskId(record.gettask_id());
    item.setFileSize(record.getfile_size());
    item.setMd5(record.getmd5());
    item.setFileState(record.getstate());
    item.setFileType(record.getfile_type());
    item.setCreateDate(record.getcreate_time());
    item.setUpdateDate(record.getupdate_time());
}

// The table works on a local record, so nothing it may fill in comes back to the item.
bool CIMFileModel::addFile(CFileItem &item)
{
    tb_fileRecord record;
    fileItem2tb_fileRecord(item, record);
    return m_pDb && m_pDb->gettb_fileTable()->add(record);
}

bool CIMFileModel::addOrUpdateFile(CFileItem &item)
{
    tb_fileRecord record;
    fileItem2tb_fileRecord(item, record);
    return m_pDb && m_pDb->gettb_fileTable()->insertOrUpdate(record);
}

bool CIMFileModel::updateFile(CFileItem &item)
{
    tb_fileRecord record;
    fileItem2tb_fileRecord(item, record);
    return m_pDb && m_pDb->gettb_fileTable()->update(record);
}

bool CIMFileModel::deleteFile(unsigned int fileId)
{
    // The table takes its key as text: 42 goes in as "42".
    return m_pDb && m_pDb->gettb_fileTable()->deleteBy(QString::number(fileId));
}

bool CIMFileModel::getFile(const QString &key, CFileItem &item)
{
    if (!m_pDb)
        return false;
    tb_fileSelectionCriteria criteria;
    criteria.addCondition(QStringLiteral("task_id = ?"), { key });
    QList<tb_fileRecord> rows;
    // On false the item is left untouched. No order is asked for, so of several rows with one task
    // id the first returned is used.
    if (!m_pDb->gettb_fileTable()->select(rows, criteria) || rows.isEmpty())
        return false;
    tb_fileRecord2fileItem(rows.first(), item);
    return true;
}

// Finds the record first because rows are deleted by numeric id; false when no record has the task
// id.
bool CIMFileModel::deleteFile(const QString &key)
{
    CFileItem item;
    return getFile(key, item) && deleteFile(item.getFileId());
}

bool CIMFileModel::getUnHandlerOnlineFiles(QList<CFileItem> &)
{
    return false;
}
