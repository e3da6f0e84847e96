/*
 * Holds the body of an online-file notice: a list of bare task ids and a list of file items with
 * details. Both classes share the command parameter interface, so the notice converts its items
 * through the same two methods that its own caller uses.
 */
#pragma once

#include "runtime/KxCore2Global.h"
#include "session/json/CJsonParam.h"

#include <json/json.h>

#include <cstdint>
#include <list>
#include <string>

// One file of an online-file notice.
class KXCORE2_EXPORT CMessageOnlineFileItem : public CIMCmdBaseParam
{
public:
    CMessageOnlineFileItem();
    CMessageOnlineFileItem(const CMessageOnlineFileItem &other);
    CMessageOnlineFileItem &operator=(const CMessageOnlineFileItem &other);
    ~CMessageOnlineFileItem() override;

    // False leaves the item untouched; the notice then drops it.
    bool getFromJson(const Json::Value &value) override;
    void toJson(Json::Value &value) override;

    std::string getTaskId() const { return m_strTaskId; }
    void setTaskId(const std::string &v) { m_strTaskId = v; }
    std::string getFileName() const { return m_strFileName; }
    void setFileName(const std::string &v) { m_strFileName = v; }
    uint64_t getFileSize() const { return m_nFileSize; }
    void setFileSize(uint64_t v) { m_nFileSize = v; }
    // True on the uploading side.
    bool getSender() const { return m_bSender; }
    void setSender(bool v) { m_bSender = v; }

private:
    std::string m_strTaskId;
    std::string m_strFileName;
    uint64_t m_nFileSize = 0;
    // Travels as a JSON boolean, unlike the 1 or 0 of a file object's online flag.
    bool m_bSender = false;
};

// The body of the online-file notices (finished, cancelled, switched to offline).
class KXCORE2_EXPORT CMessageOnlineFileNotify : public CIMCmdBaseParam
{
public:
    CMessageOnlineFileNotify();
    CMessageOnlineFileNotify(const CMessageOnlineFileNotify &other);
    CMessageOnlineFileNotify &operator=(const CMessageOnlineFileNotify &other);
    ~CMessageOnlineFileNotify() override;

    bool getFromJson(const Json::Value &value) override;
    // Each list only when it is not empty.
    void toJson(Json::Value &value) override;

    // Returns the list itself, so a caller can change it in place; the reference lives no longer
    // than the notice.
    std::list<std::string> &getTaskIds() { return m_taskIds; }
    void setTaskIds(const std::list<std::string> &v) { m_taskIds = v; }
    std::list<CMessageOnlineFileItem> &getTasks() { return m_tasks; }
    void setTasks(const std::list<CMessageOnlineFileItem> &v) { m_tasks = v; }

private:
    // The two lists are independent: nothing here matches an id with an item or removes
    // duplicates.
    std::list<std::string> m_taskIds;
    std::list<CMessageOnlineFileItem> m_tasks;
};
