#pragma once

#include "runtime/KxCore2Global.h"

#include <json/json.h>

#include <QList>
#include <QString>

#include <cstdint>
#include <string>

// The records of the service-number web service's answers. Texts hold the UTF-8 text as
// received. Reading never throws: a value that is neither an object nor null cannot be read and
// the read returns false (members read before keep their new values); a list is emptied and
// refilled from an array, keeping the elements whose own read succeeds.

// One service number.
class KXCORE2_EXPORT CSNListItemInfo
{
public:
    bool getFromJson(const Json::Value &value);
    // The seven keys in the cache file's order; sid a number, defaultSub a boolean.
    void toJson(Json::Value &value) const;

    std::string getAppkey() const { return m_strAppKey; }
    void setAppkey(const std::string &v) { m_strAppKey = v; }
    std::string getCreateTime() const { return m_strCreateTime; }
    void setCreateTime(const std::string &v) { m_strCreateTime = v; }
    bool getDefaultSub() const { return m_bDefaultSub; }
    void setDefaultSub(bool v) { m_bDefaultSub = v; }
    std::string getIcon() const { return m_strIcon; }
    void setIcon(const std::string &v) { m_strIcon = v; }
    int32_t getSid() const { return m_nSid; }
    void setSid(int32_t v) { m_nSid = v; }
    std::string getSummary() const { return m_strSummary; }
    void setSummary(const std::string &v) { m_strSummary = v; }
    std::string getTitle() const { return m_strTitle; }
    void setTitle(const std::string &v) { m_strTitle = v; }

private:
    std::string m_strAppKey;
    std::string m_strCreateTime;
    bool m_bDefaultSub = false;
    std::string m_strIcon;
    int32_t m_nSid = 0;
    std::string m_strSummary;
    std::string m_strTitle;
};

// One article or message item of a push, a keyword reply or an image-text result.
class KXCORE2_EXPORT CSNPushMsgListItem
{
public:
    bool getFromJson(const Json::Value &value);
    void clearContent();

    std::string getCreateTime() const { return m_strCreateTime; }
    void setCreateTime(const std::string &v) { m_strCreateTime = v; }
    std::string getImgurlB() const { return m_strImgurlB; }
    void setImgurlB(const std::string &v) { m_strImgurlB = v; }
    std::string getImgurlS() const { return m_strImgurlS; }
    void setImgurlS(const std::string &v) { m_strImgurlS = v; }
    std::string getjumpUrl() const { return m_strJumpUrl; }
    void setjumpUrl(const std::string &v) { m_strJumpUrl = v; }
    int32_t getMsgId() const { return m_nMsgId; }
    void setMsgId(int32_t v) { m_nMsgId = v; }
    int32_t getMsgType() const { return m_nMsgType; }
    void setMsgType(int32_t v) { m_nMsgType = v; }
    int32_t getSeq() const { return m_nSeq; }
    void setSeq(int32_t v) { m_nSeq = v; }
    int32_t getShareRange() const { return m_nShareRange; }
    void setShareRange(int32_t v) { m_nShareRange = v; }
    int32_t getSid() const { return m_nSid; }
    void setSid(int32_t v) { m_nSid = v; }
    std::string getSummary() const { return m_strSummary; }
    void setSummary(const std::string &v) { m_strSummary = v; }
    std::string getTitle() const { return m_strTitle; }
    void setTitle(const std::string &v) { m_strTitle = v; }
    int32_t getOpenType() const { return m_nOpenType; }
    void setOpenType(int32_t v) { m_nOpenType = v; }

private:
    std::string m_strCreateTime;
    std::string m_strImgurlB;
    std::string m_strImgurlS;
    std::string m_strJumpUrl;
    int32_t m_nMsgId = 0;
    int32_t m_nMsgType = 0;
    int32_t m_nSeq = 0;
    int32_t m_nShareRange = 0;
    int32_t m_nSid = 0;
    std::string m_strSummary;
    std::string m_strTitle;
    int32_t m_nOpenType = 0;
};

// One push: a batch of items sent at one time.
class KXCORE2_EXPORT CSNPushListItem
{
public:
    enum PUSH_TYPE { PUSH_TYPE_TEXT = 0, PUSH_TYPE_IMGTEXT = 1, PUSH_TYPE_IMAGE = 2,
        PUSH_TYPE_UNKNOWN = 1000 };

    // A JSON string is read as the document it holds. The scalar keys are taken only when
    // present; the item list is always rebuilt.
    bool getFromJson(const Json::Value &value);
    PUSH_TYPE getPushTypeDefine() const;

    std::string getContent() const { return m_strContent; }
    void setContent(const std::string &v) { m_strContent = v; }
    int32_t getPushId() const { return m_nPushId; }
    void setPushId(int32_t v) { m_nPushId = v; }
    int32_t getSid() const { return m_nSid; }
    void setSid(int32_t v) { m_nSid = v; }
    std::string getPushTime() const { return m_strPushTime; }
    void setPushTime(const std::string &v) { m_strPushTime = v; }
    std::string getPushType() const { return m_strPushType; }
    void setPushType(const std::string &v) { m_strPushType = v; }
    std::string getSourceType() const { return m_strSourceType; }
    void setSourceType(const std::string &v) { m_strSourceType = v; }
    QList<CSNPushMsgListItem> &getMsgList() { return m_msgList; }
    const QList<CSNPushMsgListItem> &getMsgList() const { return m_msgList; }

private:
    std::string m_strContent;
    int32_t m_nPushId = 0;
    int32_t m_nSid = 0;
    std::string m_strPushTime;
    std::string m_strPushType;
    std::string m_strSourceType;
    QList<CSNPushMsgListItem> m_msgList;
};

// The content of a pushed service-number chat message.
class KXCORE2_EXPORT CSNPushMessageBody
{
public:
    virtual bool getFromJsonString(const std::string &text);
    // The push ("data") may itself be a JSON string; its read does not decide the result.
    bool getFromJson(const Json::Value &value);

    std::string getIcon() const { return m_strIcon; }
    void setIcon(const std::string &v) { m_strIcon = v; }
    int32_t getSid() const { return m_nSid; }
    void setSid(int32_t v) { m_nSid = v; }
    int32_t getPushId() const { return m_nPushId; }
    void setPushId(int32_t v) { m_nPushId = v; }
    std::string getTitle() const { return m_strTitle; }
    void setTitle(const std::string &v) { m_strTitle = v; }
    CSNPushListItem &getPushData() { return m_pushData; }
    const CSNPushListItem &getPushData() const { return m_pushData; }

    CSNPushMessageBody() = default;
    CSNPushMessageBody(const CSNPushMessageBody &) = default;
    CSNPushMessageBody &operator=(const CSNPushMessageBody &) = default;
    virtual ~CSNPushMessageBody() = default;

private:
    std::string m_strIcon;
    int32_t m_nSid = 0;
    int32_t m_nPushId = 0;
    std::string m_strTitle;
    CSNPushListItem m_pushData;
};

// A menu action: 1 opens the link in value, 2 fetches the image-text article whose id is value,
// 3 shows value as text, 4 as a picture.
class KXCORE2_EXPORT CSNMenuActionItem
{
public:
    bool getFromJson(const Json::Value &value);
    int32_t getType() const { return m_nType; }
    void setType(int32_t v) { m_nType = v; }
    std::string getValue() const { return m_strValue; }
    void setValue(const std::string &v) { m_strValue = v; }

private:
    int32_t m_nType = 0;
    std::string m_strValue;
};

// A menu item; one with sub-items is a sub-menu.
class KXCORE2_EXPORT CSNMenuItem
{
public:
    bool getFromJson(const Json::Value &value);
    int32_t getType() const { return m_nType; }
    void setType(int32_t v) { m_nType = v; }
    std::string getName() const { return m_strName; }
    void setName(const std::string &v) { m_strName = v; }
    QList<CSNMenuActionItem> &getActions() { return m_actions; }
    const QList<CSNMenuActionItem> &getActions() const { return m_actions; }
    QList<CSNMenuItem> &getSubItems() { return m_subItems; }
    const QList<CSNMenuItem> &getSubItems() const { return m_subItems; }

private:
    int32_t m_nType = 0;
    std::string m_strName;
    QList<CSNMenuActionItem> m_actions;
    QList<CSNMenuItem> m_subItems;
};

// Two value classes of the interface with a type and a JSON value, and no reader.
class KXCORE2_EXPORT CSNMenuAction
{
public:
    int32_t getType() const { return m_nType; }
    void setType(int32_t v) { m_nType = v; }
    Json::Value getValue() const { return m_value; }
    void setValue(const Json::Value &v) { m_value = v; }

private:
    int32_t m_nType = 0;
    Json::Value m_value;
};

class KXCORE2_EXPORT CSNMenuItemInfo : public CSNMenuAction
{
};

// Reads the description of a shared link (the root may be a JSON string holding the document).
KXCORE2_EXPORT bool parseUrlInfo(const QString &json, QString &title, QString &description,
    int32_t &shareRange, QString &shortcutIcon, QString &wxUrl);
