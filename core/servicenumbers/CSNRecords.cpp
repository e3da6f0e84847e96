/*
 * Turns the JSON of the service-number web service into record objects and writes one record type
 * back out. A reader first checks that its value is an object or null, then copies keys into
 * fields, and hands nested arrays to snjson::list, which reads the elements through their own
 * getFromJson. Two entry points start from text instead and parse it first. Pushes, message bodies
 * and shared-link descriptions may arrive as a JSON string holding the real document, so they
 * unwrap it before reading. Fields are written one after another, so a read that fails late leaves
 * the earlier fields changed.
 */
#include "servicenumbers/CSNRecords.h"

#include "servicenumbers/SNJson.h"

bool CSNListItemInfo::getFromJson(const Json::Value &value)
{
    // Null passes this test, so a null value does not fail: the fields are then overwritten with
    // what the helpers give for absent keys.
    if (!kxjson::readable(value))
        return false;
    m_strAppKey = kxjson::text(value, "appKey");
    m_strCreateTime = kxjson::text(value, "createTime");
    m_bDefaultSub = kxjson::boolean(value, "defaultSub");
    m_strIcon = kxjson::text(value, "icon");
    m_nSid = snjson::integer(value, "sid");
    m_strSummary = kxjson::text(value, "summary");
    m_strTitle = kxjson::text(value, "title");
    return true;
}

// Must stay in step with getFromJson, since a key written here but not read there is lost on the
// next load. The value passed in must be null or an object, as JsonCpp refuses keyed access on
// other types.
void CSNListItemInfo::toJson(Json::Value &value) const
{
    value["appKey"] = m_strAppKey;
    value["createTime"] = m_strCreateTime;
    value["defaultSub"] = m_bDefaultSub;
    value["icon"] = m_strIcon;
    value["sid"] = Json::Int(m_nSid);
    value["summary"] = m_strSummary;
    value["title"] = m_strTitle;
}

bool CSNPushMsgListItem::getFromJson(const Json::Value &value)
{
    if (!kxjson::readable(value))
        return false;
    m_strCreateTime = kxjson::text(value, "createTime");
    m_strImgurlB = kxjson::text(value, "imgurlB");
    m_strImgurlS = kxjson::text(value, "imgurlS");
    m_strJumpUrl = kxjson::text(value, "jumpUrl");
    m_nMsgId = snjson::integer(value, "msgId");
    m_nMsgType = snjson::integer(value, "msgType");
    m_nSeq = snjson::integer(value, "seq");
    m_nShareRange = snjson::integer(value, "shareRange");
    m_nSid = snjson::integer(value, "sid");
    m_strSummary = kxjson::text(value, "summary");
    m_strTitle = kxjson::text(value, "title");
    m_nOpenType = snjson::integer(value, "openType");
    return true;
}

// Assigning a fresh record resets a field added later too, provided it has a default initialiser.
void CSNPushMsgListItem::clearContent()
{
    *this = CSNPushMsgListItem();
}

bool CSNPushListItem::getFromJson(const Json::Value &given)
{
    // When the value is a JSON string, the parsed document lives here and the pointer may lead
    // into it, so storage has to outlive the uses of v below.
    Json::Value storage;
    const Json::Value *value = snjson::document(given, storage);
    if (!value || !kxjson::readable(*value))
        return false;
    const Json::Value &v = *value;
    // The presence tests make this a merge: reading {"pushId":7} into a record whose sid is 3
    // leaves sid at 3. A key that is present with a null value still counts as present.
    if (v.isMember("content"))
        m_strContent = kxjson::text(v, "content");
    if (v.isMember("pushId"))
        m_nPushId = snjson::integer(v, "pushId");
    if (v.isMember("sid"))
        m_nSid = snjson::integer(v, "sid");
    if (v.isMember("pushTime"))
        m_strPushTime = kxjson::text(v, "pushTime");
    if (v.isMember("pushType"))
        m_strPushType = kxjson::text(v, "pushType");
    if (v.isMember("sourceType"))
        m_strSourceType = kxjson::text(v, "sourceType");
    // Only the list decides the result from here on; the scalars above stay updated even if it is
    // false.
    return snjson::list(kxjson::value(v, "msgList"), m_msgList);
}

// The comparison is exact and case-sensitive: "img" and "image" both give PUSH_TYPE_IMAGE, while
// "Image" or an empty text gives PUSH_TYPE_UNKNOWN.
CSNPushListItem::PUSH_TYPE CSNPushListItem::getPushTypeDefine() const
{
    if (m_strPushType == "text")
        return PUSH_TYPE_TEXT;
    if (m_strPushType == "imgtext")
        return PUSH_TYPE_IMGTEXT;
    if (m_strPushType == "image" || m_strPushType == "img")
        return PUSH_TYPE_IMAGE;
    return PUSH_TYPE_UNKNOWN;
}

bool CSNPushMessageBody::getFromJsonString(const std::string &text)
{
    Json::Value root;
    if (!snjson::parse(text, root))
        return false;
    return getFromJson(root);
}

bool CSNPushMessageBody::getFromJson(const Json::Value &given)
{
    Json::Value storage;
    const Json::Value *value = snjson::document(given, storage);
    if (!value || !kxjson::readable(*value))
        return false;
    const Json::Value &v = *value;
    // Unlike the push's own scalars, these four are overwritten even when their keys are absent.
    m_strIcon = kxjson::text(v, "icon");
    m_nPushId = snjson::integer(v, "pushId");
    m_nSid = snjson::integer(v, "sid");
    m_strTitle = kxjson::text(v, "title");
    // The push merges its scalars, so a body object that is read again keeps earlier push values
    // for the keys the new data lacks.
    m_pushData.getFromJson(kxjson::value(v, "data"));
    return true;
}

bool CSNMenuActionItem::getFromJson(const Json::Value &value)
{
    if (!kxjson::readable(value))
        return false;
    m_nType = snjson::integer(value, "type");
    m_strValue = kxjson::text(value, "value");
    return true;
}

bool CSNMenuItem::getFromJson(const Json::Value &value)
{
    if (!kxjson::readable(value))
        return false;
    m_nType = snjson::integer(value, "type");
    m_strName = kxjson::text(value, "name");
    // A failure here returns before the sub-items are touched, so they keep their former content.
    if (!snjson::list(kxjson::value(value, "act_list"), m_actions))
        return false;
    // The elements are menu items themselves, so this leads back into this method once per nested
    // level; the depth follows the JSON.
    return snjson::list(kxjson::value(value, "sub_button_list"), m_subItems);
}

// The output arguments are written only after all checks have passed, so on false they keep the
// caller's values.
bool parseUrlInfo(const QString &json, QString &title, QString &description, int32_t &shareRange,
    QString &shortcutIcon, QString &wxUrl)
{
    Json::Value root;
    if (!snjson::parse(json.toStdString(), root))
        return false;
    if (root.isString()) {
        // The text is copied out first because the parse below writes its result into root, the
        // very value that holds it. Only one layer is unwrapped: a string inside a string leaves
        // root a string, which the readable test refuses.
        const std::string inner = root.asString();
        if (!snjson::parse(inner, root))
            return false;
    }
    if (!kxjson::readable(root))
        return false;
    title = QString::fromStdString(kxjson::text(root, "title"));
    description = QString::fromStdString(kxjson::text(root, "description"));
    shareRange = snjson::integer(root, "shareRange");
    shortcutIcon = QString::fromStdString(kxjson::text(root, "shortcutIcon"));
    wxUrl = QString::fromStdString(kxjson::text(root, "wxUrl"));
    return true;
}
