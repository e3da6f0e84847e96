/*
 * Reads the web service's answers into result objects. Each reader except the one for
 * CSNSidInfoResult starts with the base class, which takes code and msg, and then goes on to its
 * own payload. Several stop after the envelope when the code is not success and still return true,
 * because the answer itself was read properly. A caller therefore has to look at the code as well
 * as at the returned value. The payload usually lies under "data", but some answers keep fields at
 * the root.
 */
#include "servicenumbers/CSNResults.h"

#include "servicenumbers/SNJson.h"

bool CSNBaseResult::getFromJson(const Json::Value &root)
{
    if (!kxjson::readable(root))
        return false;
    m_nCode = snjson::integer(root, "code");
    m_strMsg = kxjson::text(root, "msg");
    return true;
}

bool CSNBaseResult::getFromJsonString(const std::string &text)
{
    Json::Value root;
    if (!snjson::parse(text, root))
        return false;
    // The call is virtual, so the derived class's reader runs. Its result is dropped; if the root
    // could not be read, the code keeps its earlier value, which is 0 in a new object and so not
    // success.
    getFromJson(root);
    return true;
}

bool CSNPageInfo::readPaging(const Json::Value &v)
{
    if (!kxjson::readable(v))
        return false;
    m_nNavigatePages = snjson::integer(v, "navigatePages");
    m_nNextPage = snjson::integer(v, "nextPage");
    m_nPageNum = snjson::integer(v, "pageNum");
    m_nPageSize = snjson::integer(v, "pageSize");
    m_nPages = snjson::integer(v, "pages");
    m_nPrePage = snjson::integer(v, "prePage");
    m_strRequestUrl = kxjson::text(v, "requestUrl");
    m_nSize = snjson::integer(v, "size");
    m_nStartRow = snjson::integer(v, "startRow");
    m_nTotal = snjson::integer(v, "total");
    return true;
}

bool CSNCommonResult::getFromJson(const Json::Value &root)
{
    if (!CSNBaseResult::getFromJson(root))
        return false;
    // Taken whatever the code is, so the data sent along with an error stays available to the
    // caller.
    m_data = kxjson::value(root, "data");
    return true;
}

bool CSNAllListResult::getFromJson(const Json::Value &root)
{
    if (!CSNBaseResult::getFromJson(root))
        return false;
    // On a refused request the items and paging fields keep what they held before; a reused object
    // can still show an older page.
    if (!succeeded())
        return true;
    // In this answer the paging fields sit beside "data" at the root. The result can be ignored
    // because the root has already passed the same readable test in the base reader.
    readPaging(root);
    return snjson::list(kxjson::value(root, "data"), m_items);
}

bool CSNMyListResult::getFromJson(const Json::Value &root)
{
    if (!CSNBaseResult::getFromJson(root))
        return false;
    if (!succeeded())
        return true;
    return snjson::list(kxjson::value(root, "data"), m_items);
}

// Touches nothing, not even code and msg. Through getFromJsonString a text that parses still gives
// true, with the code left as it was.
bool CSNSidInfoResult::getFromJson(const Json::Value &)
{
    return false;
}

bool CSNCustomerMenu::getFromJson(const Json::Value &root)
{
    if (!CSNBaseResult::getFromJson(root))
        return false;
    const Json::Value data = kxjson::value(root, "data");
    // There is no test of the code before this, so an error answer whose "data" is null or absent
    // can still reset the release type and sid.
    if (!kxjson::readable(data))
        return false;
    m_nReleaseType = snjson::integer(data, "releaseType");
    m_nSid = snjson::integer(data, "sid");
    return snjson::list(kxjson::value(data, "button_list"), m_menuItems);
}

bool CSNHisPushMsgResult::getFromJson(const Json::Value &root)
{
    if (!CSNBaseResult::getFromJson(root))
        return false;
    if (!succeeded())
        return true;
    const Json::Value data = kxjson::value(root, "data");
    // Here the paging fields lie inside "data", next to the list. If "data" is, say, an array, the
    // read fails although code and msg are already set.
    if (!readPaging(data))
        return false;
    return snjson::list(kxjson::value(data, "list"), m_itemInfo);
}

bool CSNKeywordReplyResult::getFromJson(const Json::Value &root)
{
    if (!CSNBaseResult::getFromJson(root))
        return false;
    if (!succeeded())
        return true;
    const Json::Value data = kxjson::value(root, "data");
    if (!kxjson::readable(data))
        return false;
    m_strContent = kxjson::text(data, "content");
    m_strReplyType = kxjson::text(data, "replyType");
    return snjson::list(kxjson::value(data, "msgList"), m_itemInfo);
}

bool CSNAutoReplyResult::getFromJson(const Json::Value &root)
{
    if (!CSNBaseResult::getFromJson(root))
        return false;
    // "data" is a plain text in this answer, not an object or a list; on any other code the
    // previous text stays.
    if (succeeded())
        m_strData = kxjson::text(root, "data");
    return true;
}

bool CSNGetImageTextResult::getFromJson(const Json::Value &root)
{
    if (!CSNBaseResult::getFromJson(root))
        return false;
    if (!succeeded())
        return true;
    return snjson::list(kxjson::value(root, "data"), m_itemInfo);
}

bool CSNUnReadPushMsgResult::getFromJson(const Json::Value &root)
{
    if (!CSNBaseResult::getFromJson(root))
        return false;
    m_strAppKey = kxjson::text(root, "appKey");
    m_strGetTime = kxjson::text(root, "getTime");
    m_nOldLastId = snjson::integer(root, "oldLastId");
    m_nSid = snjson::integer(root, "sid");
    m_strUuid = kxjson::text(root, "uuid");
    // Neither the code nor the outcome of the list affects the result: once the envelope is read,
    // this returns true.
    snjson::list(kxjson::value(root, "msgList"), m_itemInfo);
    return true;
}
