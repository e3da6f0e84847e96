/*
 * Declares the result objects that hold the answers of the service-number web service.
 * CSNBaseResult carries the code and message and offers two ways in, from a parsed value or from
 * text; the text way parses and then calls the virtual reader, so derived classes override only
 * getFromJson. CSNPageInfo is a separate base with no reader of its own in public, mixed into the
 * two results that come in pages. The payload types are the records of CSNRecords.h, held by
 * value. After a read, check getCode() before using the payload, since a true result does not mean
 * that the service agreed.
 */
#pragma once

#include "runtime/KxCore2Global.h"
#include "servicenumbers/CSNRecords.h"

#include <json/json.h>

#include <QList>

#include <cstdint>
#include <string>

// The envelope of every answer of the service-number web service. Code 1 is success.
class KXCORE2_EXPORT CSNBaseResult
{
public:
    // An override should call this version first: it fills the code that succeeded() tests, and
    // without it the test would judge the previous answer.
    virtual bool getFromJson(const Json::Value &root);
    // True whenever the text parses, whatever the read gave; false when it does not parse.
    virtual bool getFromJsonString(const std::string &text);

    int32_t getCode() const { return m_nCode; }
    void setCode(int32_t v) { m_nCode = v; }
    std::string getMsg() const { return m_strMsg; }
    void setMsg(const std::string &v) { m_strMsg = v; }

protected:
    // Only for derived readers; outside callers compare getCode() with 1 themselves.
    bool succeeded() const { return m_nCode == 1; }

private:
    // Starts at 0, so an object that has not been read yet does not count as success.
    int32_t m_nCode = 0;
    std::string m_strMsg;
};

// The paging fields of a list answer.
class KXCORE2_EXPORT CSNPageInfo
{
public:
    int32_t getNavigatePages() const { return m_nNavigatePages; }
    void setNavigatePages(int32_t v) { m_nNavigatePages = v; }
    int32_t getNextPage() const { return m_nNextPage; }
    void setNextPage(int32_t v) { m_nNextPage = v; }
    int32_t getPageNum() const { return m_nPageNum; }
    void setPageNum(int32_t v) { m_nPageNum = v; }
    int32_t getPageSize() const { return m_nPageSize; }
    void setPageSize(int32_t v) { m_nPageSize = v; }
    int32_t getPages() const { return m_nPages; }
    void setPages(int32_t v) { m_nPages = v; }
    int32_t getPrePage() const { return m_nPrePage; }
    void setPrePage(int32_t v) { m_nPrePage = v; }
    std::string getRequestUrl() const { return m_strRequestUrl; }
    void setRequestUrl(const std::string &v) { m_strRequestUrl = v; }
    int32_t getSize() const { return m_nSize; }
    void setSize(int32_t v) { m_nSize = v; }
    int32_t getStartRow() const { return m_nStartRow; }
    void setStartRow(int32_t v) { m_nStartRow = v; }
    int32_t getTotal() const { return m_nTotal; }
    void setTotal(int32_t v) { m_nTotal = v; }

protected:
    // False when the value cannot be read.
    bool readPaging(const Json::Value &value);

private:
    // These fields are copied from the answer as they are; nothing here checks them against each
    // other or against the length of the list.
    int32_t m_nNavigatePages = 0;
    int32_t m_nNextPage = 0;
    int32_t m_nPageNum = 0;
    int32_t m_nPageSize = 0;
    int32_t m_nPages = 0;
    int32_t m_nPrePage = 0;
    std::string m_strRequestUrl;
    int32_t m_nSize = 0;
    int32_t m_nStartRow = 0;
    int32_t m_nTotal = 0;
};

// Keeps "data" as raw JSON for answers whose payload has no class of its own, or whose caller
// wants to read it itself. The data is kept for error codes too.
class KXCORE2_EXPORT CSNCommonResult : public CSNBaseResult
{
public:
    bool getFromJson(const Json::Value &root) override;
    // Returns a copy of the whole JSON tree; keep it in a variable instead of calling this
    // repeatedly for single keys.
    Json::Value getData() const { return m_data; }
    void setData(const Json::Value &v) { m_data = v; }

private:
    Json::Value m_data;
};

// One page of service numbers. The items are read from the "data" array and the paging fields from
// the root of the same answer.
class KXCORE2_EXPORT CSNAllListResult : public CSNBaseResult, public CSNPageInfo
{
public:
    bool getFromJson(const Json::Value &root) override;
    // Gives direct access to the stored list, so edits by the caller change this result, and a
    // later successful read refills the same list. The reference lasts as long as the result
    // object.
    QList<CSNListItemInfo> &getItems() { return m_items; }

private:
    QList<CSNListItemInfo> m_items;
};

// Service numbers in the same item form as CSNAllListResult, but without paging: the "data" array
// is the whole answer.
class KXCORE2_EXPORT CSNMyListResult : public CSNBaseResult
{
public:
    bool getFromJson(const Json::Value &root) override;
    QList<CSNListItemInfo> &getItems() { return m_items; }

private:
    QList<CSNListItemInfo> m_items;
};

// Has no reader: the detail answer is read as a common result.
class KXCORE2_EXPORT CSNSidInfoResult : public CSNBaseResult
{
public:
    bool getFromJson(const Json::Value &root) override;
    CSNListItemInfo &getItemInfo() { return m_itemInfo; }

private:
    // No reader fills this record; it holds defaults until a caller writes to it through
    // getItemInfo().
    CSNListItemInfo m_itemInfo;
};

// Read whatever the code: the menu lies in "data".
class KXCORE2_EXPORT CSNCustomerMenu : public CSNBaseResult
{
public:
    bool getFromJson(const Json::Value &root) override;
    int32_t getReleaseType() const { return m_nReleaseType; }
    void setReleaseType(int32_t v) { m_nReleaseType = v; }
    int32_t getSid() const { return m_nSid; }
    void setSid(int32_t v) { m_nSid = v; }
    QList<CSNMenuItem> &getMenuItems() { return m_menuItems; }
    const QList<CSNMenuItem> &getMenuItems() const { return m_menuItems; }

private:
    int32_t m_nReleaseType = 0;
    int32_t m_nSid = 0;
    // The top level of the menu; deeper levels hang inside the items as their sub-items.
    QList<CSNMenuItem> m_menuItems;
};

// One page of past pushes. Both the paging fields and the "list" array come from inside "data",
// and each push carries its own list of messages.
class KXCORE2_EXPORT CSNHisPushMsgResult : public CSNBaseResult, public CSNPageInfo
{
public:
    bool getFromJson(const Json::Value &root) override;
    QList<CSNPushListItem> &getItemInfo() { return m_itemInfo; }
    const QList<CSNPushListItem> &getItemInfo() const { return m_itemInfo; }

private:
    QList<CSNPushListItem> m_itemInfo;
};

// The reply to a keyword: a text, a reply type and a flat list of message items, not grouped into
// pushes. All three are replaced only when the code is 1.
class KXCORE2_EXPORT CSNKeywordReplyResult : public CSNBaseResult
{
public:
    bool getFromJson(const Json::Value &root) override;
    std::string getContent() const { return m_strContent; }
    void setContent(const std::string &v) { m_strContent = v; }
    std::string getReplyType() const { return m_strReplyType; }
    void setReplyType(const std::string &v) { m_strReplyType = v; }
    QList<CSNPushMsgListItem> &getItemInfo() { return m_itemInfo; }
    const QList<CSNPushMsgListItem> &getItemInfo() const { return m_itemInfo; }

private:
    std::string m_strContent;
    // Kept as the received text; unlike a push's type, it is not mapped to an enum here.
    std::string m_strReplyType;
    QList<CSNPushMsgListItem> m_itemInfo;
};

// An answer whose "data" is itself the reply text. The text is replaced only on success, so after
// an error it may belong to an earlier read.
class KXCORE2_EXPORT CSNAutoReplyResult : public CSNBaseResult
{
public:
    bool getFromJson(const Json::Value &root) override;
    std::string getData() const { return m_strData; }
    void setData(const std::string &v) { m_strData = v; }

private:
    std::string m_strData;
};

// Message items taken straight from the "data" array, with no surrounding push or paging.
class KXCORE2_EXPORT CSNGetImageTextResult : public CSNBaseResult
{
public:
    bool getFromJson(const Json::Value &root) override;
    QList<CSNPushMsgListItem> &getItemInfo() { return m_itemInfo; }
    const QList<CSNPushMsgListItem> &getItemInfo() const { return m_itemInfo; }

private:
    QList<CSNPushMsgListItem> m_itemInfo;
};

// Pushes not yet read, with the fields at the root of the answer instead of under "data". The
// reader does not test the code, so the fields are overwritten on an error answer as well, and the
// caller has to check getCode() itself.
class KXCORE2_EXPORT CSNUnReadPushMsgResult : public CSNBaseResult
{
public:
    bool getFromJson(const Json::Value &root) override;
    std::string getAppKey() const { return m_strAppKey; }
    void setAppKey(const std::string &v) { m_strAppKey = v; }
    std::string getGetTime() const { return m_strGetTime; }
    void setGetTime(const std::string &v) { m_strGetTime = v; }
    int32_t getOldLastId() const { return m_nOldLastId; }
    void setOldLastId(int32_t v) { m_nOldLastId = v; }
    int32_t getSid() const { return m_nSid; }
    void setSid(int32_t v) { m_nSid = v; }
    std::string getUuid() const { return m_strUuid; }
    void setUuid(const std::string &v) { m_strUuid = v; }
    QList<CSNPushListItem> &getItemInfo() { return m_itemInfo; }
    const QList<CSNPushListItem> &getItemInfo() const { return m_itemInfo; }

private:
    std::string m_strAppKey;
    std::string m_strGetTime;
    int32_t m_nOldLastId = 0;
    int32_t m_nSid = 0;
    std::string m_strUuid;
    QList<CSNPushListItem> m_itemInfo;
};
