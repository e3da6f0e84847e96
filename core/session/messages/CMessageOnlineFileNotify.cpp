/*
 * Reads and writes the body of an online-file notice. The notice handles its two lists and hands
 * each entry of "tasks" to the item class, which converts one file. A missing list and an empty
 * one are the same here: both read as empty, and an empty list is not written.
 */
#include "session/messages/CMessageOnlineFileNotify.h"

#include "session/messages/MessageJson.h"

CMessageOnlineFileItem::CMessageOnlineFileItem() = default;
CMessageOnlineFileItem::CMessageOnlineFileItem(const CMessageOnlineFileItem &other) = default;
CMessageOnlineFileItem &CMessageOnlineFileItem::operator=(const CMessageOnlineFileItem &other)
    = default;
CMessageOnlineFileItem::~CMessageOnlineFileItem() = default;

bool CMessageOnlineFileItem::getFromJson(const Json::Value &value)
{
    if (!kxjson::readable(value))
        return false;
    m_strTaskId = kxjson::text(value, "taskId");
    m_strFileName = kxjson::text(value, "fName");
    // Full 64-bit size, written back below as an unsigned 64-bit number.
    m_nFileSize = kxjson::number<uint64_t>(value, "fSize");
    m_bSender = kxjson::boolean(value, "bSender");
    return true;
}

void CMessageOnlineFileItem::toJson(Json::Value &value)
{
    value["taskId"] = m_strTaskId;
    value["fName"] = m_strFileName;
    value["fSize"] = Json::UInt64(m_nFileSize);
    value["bSender"] = m_bSender;
}

CMessageOnlineFileNotify::CMessageOnlineFileNotify() = default;
CMessageOnlineFileNotify::CMessageOnlineFileNotify(const CMessageOnlineFileNotify &other) = default;
CMessageOnlineFileNotify &CMessageOnlineFileNotify::operator=(const CMessageOnlineFileNotify &other)
    = default;
CMessageOnlineFileNotify::~CMessageOnlineFileNotify() = default;

bool CMessageOnlineFileNotify::getFromJson(const Json::Value &value)
{
    if (!kxjson::readable(value))
        return false;
    // Entries are appended further down, so without clearing, a reused notice would keep the files
    // of the last parse.
    m_taskIds.clear();
    m_tasks.clear();
    msgjson::texts(value, "taskIds", m_taskIds);
    const Json::Value &tasks = msgjson::member(value, "tasks");
    if (tasks.isArray()) {
        for (Json::ArrayIndex i = 0; i < tasks.size(); ++i) {
            CMessageOnlineFileItem item;
            // An entry that is neither an object nor null is skipped without failing the notice:
            // an object, 5 and another object give two items.
            if (item.getFromJson(tasks[i]))
                m_tasks.push_back(item);
        }
    }
    return true;
}

void CMessageOnlineFileNotify::toJson(Json::Value &value)
{
    if (!m_taskIds.empty())
        value["taskIds"] = msgjson::textArray(m_taskIds);
    if (!m_tasks.empty()) {
        Json::Value tasks(Json::arrayValue);
        // A non-const reference, because toJson is not a const method.
        for (CMessageOnlineFileItem &task : m_tasks) {
            Json::Value item(Json::objectValue);
            task.toJson(item);
            tasks.append(item);
        }
        value["tasks"] = tasks;
    }
}
