/*
 * Reads and writes the notification settings and the team mute changes. The settings go through a
 * reader that checks each member's type before converting it and remembers a failure until the
 * end, so one pass reports all the wrong members. The mute changes instead rely on the library's
 * exceptions and stop at the first wrong element. Either read can return false with the record
 * already changed, so the caller must drop it then.
 */
#include "session/messages/CSetCacheParam.h"

#include "session/messages/MessageJson.h"
#include "session/messages/MsgRecordsLog.h"

namespace {

// The library's own conversions, checked first so that they never throw: a member that the
// library cannot convert to the field's type makes the whole record unreadable.
class CacheReader
{
public:
    // Keeps only a reference, so the JSON value must outlive the reader.
    explicit CacheReader(const Json::Value &object)
        : m_object(object)
    {
    }

    // Once false it stays false, so it is meaningful only after the last member has been read.
    bool ok() const { return m_ok; }

    int integer(const char *key)
    {
        // In jsoncpp a boolean or a real within int range converts too, so 3.7 reads as 3. The
        // text "12" does not convert, nor does 3000000000, which is beyond int.
        const Json::Value &v = take(key, Json::intValue);
        return v.isNull() ? 0 : v.asInt();
    }
    std::string text(const char *key)
    {
        // Numbers and booleans convert to text as well; only arrays and objects fail here.
        const Json::Value &v = take(key, Json::stringValue);
        return v.isNull() ? std::string() : v.asString();
    }
    bool boolean(const char *key)
    {
        const Json::Value &v = take(key, Json::booleanValue);
        return v.isNull() ? false : v.asBool();
    }
    // Member name to mute text; null or missing gives an empty map.
    void map(const char *key, CSetCacheParam::MuteMap &out)
    {
        out.clear();
        const Json::Value &v = take(key, Json::objectValue);
        if (!v.isObject())
            return;
        for (auto it = v.begin(); it != v.end(); ++it) {
            // jsoncpp counts null as convertible to text, so it is refused separately: a null mute
            // text fails the record, though a null map does not. The remaining entries are still
            // read.
            if (!it->isConvertibleTo(Json::stringValue) || it->isNull()) {
                fail(key);
                continue;
            }
            out[it.name()] = it->asString();
        }
    }

private:
    // Returns the member itself, or a null after a failure, which the callers turn into 0, an
    // empty text, false or an empty map.
    const Json::Value &take(const char *key, Json::ValueType type)
    {
        // Static because the function returns a reference, which must stay valid after the call.
        static const Json::Value null;
        const Json::Value &v = msgjson::member(m_object, key);
        if (v.isConvertibleTo(type))
            return v;
        fail(key);
        return null;
    }
    void fail(const char *key)
    {
        // For a bad map entry the key logged is the map's, not the entry's.
        qCWarning(lcKxMsgrecords) << "settings cache: member" << key << "has the wrong type";
        m_ok = false;
    }

    const Json::Value &m_object;
    bool m_ok = true;
};

Json::Value muteObject(const CSetCacheParam::MuteMap &map)
{
    Json::Value object(Json::objectValue);
    for (const auto &entry : map)
        object[entry.first] = entry.second;
    return object;
}

} // namespace

CSetCacheParam::CSetCacheParam() = default;
CSetCacheParam::CSetCacheParam(const CSetCacheParam &other) = default;
CSetCacheParam &CSetCacheParam::operator=(const CSetCacheParam &other) = default;
CSetCacheParam::~CSetCacheParam() = default;

bool CSetCacheParam::getFromJson(const Json::Value &value)
{
    if (!kxjson::readable(value)) {
        qCWarning(lcKxMsgrecords) << "settings cache: not an object";
        return false;
    }
    CacheReader reader(value);
    m_nTimeStamp = reader.integer("timestamp");
    m_strFrom = reader.text("from");
    m_nMuteStart = reader.integer("mute_start");
    m_nMuteEnd = reader.integer("mute_end");
    m_bPushPlain = reader.boolean("push_plain");
    m_bPushVoice = reader.boolean("push_voice");
    m_bPushShake = reader.boolean("push_shake");
    m_bGroupInviteConfirm = reader.boolean("group_invite_confirm");
    m_bVibrateIgnore = reader.boolean("vibrate_ignore");
    reader.map("group_id", m_groups);
    reader.map("service_id", m_serviceNos);
    // The fields are already overwritten here, with defaults where a type was wrong.
    return reader.ok();
}

void CSetCacheParam::toJson(Json::Value &value)
{
    if (m_strFrom.empty())
        m_strFrom = "pc";
    value["timestamp"] = m_nTimeStamp;
    value["from"] = m_strFrom;
    value["mute_start"] = m_nMuteStart;
    value["mute_end"] = m_nMuteEnd;
    value["push_plain"] = m_bPushPlain;
    value["push_voice"] = m_bPushVoice;
    value["push_shake"] = m_bPushShake;
    value["group_invite_confirm"] = m_bGroupInviteConfirm;
    value["vibrate_ignore"] = m_bVibrateIgnore;
    if (!m_groups.empty())
        value["group_id"] = muteObject(m_groups);
    if (!m_serviceNos.empty())
        value["service_id"] = muteObject(m_serviceNos);
}

CSetPushInfoParam::CSetPushInfoParam() = default;
CSetPushInfoParam::CSetPushInfoParam(const CSetPushInfoParam &other) = default;
CSetPushInfoParam &CSetPushInfoParam::operator=(const CSetPushInfoParam &other) = default;
CSetPushInfoParam::~CSetPushInfoParam() = default;

bool CSetPushInfoParam::getFromJson(const Json::Value &value)
{
    // Reading replaces the lists, whereas setMuteAdded and setMuteDeleted append to them.
    m_muteAdded.clear();
    m_muteDeleted.clear();
    const auto readArray = [&value](const char *key, IdList &out) {
        // jsoncpp throws here when value is neither an object nor null. A missing member gives
        // null, whose size is 0, so the list stays empty.
        const Json::Value &array = value[key];
        for (Json::ArrayIndex i = 0; i < array.size(); ++i)
            out.push_back(array[i].asString());
    };
    try {
        readArray("mute_teams_add", m_muteAdded);
        readArray("mute_teams_del", m_muteDeleted);
    } catch (const std::exception &) {
        // Elements read before the exception remain: with ["a", {}] under "mute_teams_add",
        // m_muteAdded keeps "a" and "mute_teams_del" is not read.
        qCWarning(lcKxMsgrecords) << "push settings: a member has the wrong type";
        return false;
    }
    return true;
}

void CSetPushInfoParam::toJson(Json::Value &value)
{
    if (!m_muteAdded.empty())
        value["mute_teams_add"] = msgjson::textArray(m_muteAdded);
    if (!m_muteDeleted.empty())
        value["mute_teams_del"] = msgjson::textArray(m_muteDeleted);
}
