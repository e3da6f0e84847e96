/*
 * Converts the content objects of a message body to and from JSON. Writing starts in the base,
 * which adds the kind's name on request, and the derived class then adds its own members to the
 * same value. Reading does not go through the base: a derived class checks the value itself and
 * then fills its fields. One table links kinds and names in both directions, so a caller can look
 * up a "type" text, create the matching object and let it read the rest.
 */
#include "session/messages/CMessageObj.h"

#include "session/json/CJsonParam.h"
#include "session/messages/MessageJson.h"

namespace {

// One row serves both ways: toJson goes from kind to name, getObjType from name to kind. A new
// named kind needs a row here, or it is written with an empty name and not recognised on reading.
struct ObjTypeName
{
    MSG_OBJ_TYPE type;
    const char *name;
};

// The task card has no name of its own.
const ObjTypeName kObjTypeNames[] = {
    { MSG_OBJ_TEXT, "text" },
    { MSG_OBJ_IMAGE, "image" },
    { MSG_OBJ_FILE, "file" },
    { MSG_OBJ_LOCATION, "location" },
    { MSG_OBJ_AUDIO, "audio" },
    { MSG_OBJ_REMIND, "remind" },
};

// A lenient unsigned member (CJsonParam's rule): kept as it was when the value does not read.
void readUnsigned(const Json::Value &object, const char *key, unsigned int &out)
{
    CJsonParam::getUnsignedInt(msgjson::member(object, key), out);
}

// Sizes of pictures and voice clips: read as 64-bit numbers, kept as their low 32 bits.
uint32_t low32(const Json::Value &object, const char *key)
{
    // The unsigned casts make the cut well defined: 4294967301 (2^32 + 5) becomes 5, and -1
    // becomes 4294967295.
    return static_cast<uint32_t>(static_cast<uint64_t>(kxjson::number<int64_t>(object, key)));
}

} // namespace

CMessageObj::CMessageObj(MSG_OBJ_TYPE type)
    : m_nType(type)
{
}
CMessageObj::CMessageObj(const CMessageObj &other) = default;
CMessageObj &CMessageObj::operator=(const CMessageObj &other) = default;
CMessageObj::~CMessageObj() = default;

void CMessageObj::toJson(Json::Value &value, bool withType)
{
    if (!withType)
        return;
    std::string name;
    // The loop runs on after a match, which is harmless as a kind has one row at most.
    for (const ObjTypeName &entry : kObjTypeNames) {
        if (entry.type == m_nType)
            name = entry.name;
    }
    value["type"] = name;
}

bool CMessageObj::getFromJson(const Json::Value &value)
{
    // Checks the shape alone: the kind is fixed at construction, and a "type" member is not
    // compared with it.
    return kxjson::readable(value);
}

MSG_OBJ_TYPE CMessageObj::getObjType(const std::string &name)
{
    for (const ObjTypeName &entry : kObjTypeNames) {
        // An exact, case-sensitive match: "image" gives MSG_OBJ_IMAGE, "Image" falls through to
        // MSG_OBJ_NONE.
        if (name == entry.name)
            return entry.type;
    }
    return MSG_OBJ_NONE;
}

// --- text ---

CMessageTextObj::CMessageTextObj()
    : CMessageObj(MSG_OBJ_TEXT)
{
}
CMessageTextObj::CMessageTextObj(const CMessageTextObj &other) = default;
CMessageTextObj &CMessageTextObj::operator=(const CMessageTextObj &other) = default;
CMessageTextObj::~CMessageTextObj() = default;

void CMessageTextObj::toJson(Json::Value &value, bool withType)
{
    // The base call adds "type" to the value the caller passed; the members below join it there,
    // and members already present under other keys stay.
    CMessageObj::toJson(value, withType);
    value["text"] = m_strText;
    value["fname"] = m_strFontName;
    value["fsize"] = m_nFontSize;
    value["color"] = m_strColor;
    value["bold"] = m_nBold;
    value["italic"] = m_nItalic;
    value["underline"] = m_nUnderline;
    value["strikeOut"] = m_nStrikeout;
}

bool CMessageTextObj::getFromJson(const Json::Value &value)
{
    // Checked before the first assignment, so a rejected value leaves the object as it was.
    if (!kxjson::readable(value))
        return false;
    m_strText = kxjson::text(value, "text");
    m_strFontName = kxjson::text(value, "fname");
    // Style numbers are lenient: on a fresh object a missing "fsize" leaves the size at 12, and on
    // a reused one it leaves the last size.
    readUnsigned(value, "fsize", m_nFontSize);
    m_strColor = kxjson::text(value, "color");
    readUnsigned(value, "bold", m_nBold);
    readUnsigned(value, "italic", m_nItalic);
    readUnsigned(value, "underline", m_nUnderline);
    readUnsigned(value, "strikeOut", m_nStrikeout);
    return true;
}

// --- picture ---

CMessageImageObj::CMessageImageObj()
    : CMessageObj(MSG_OBJ_IMAGE)
{
}
CMessageImageObj::CMessageImageObj(const CMessageImageObj &other) = default;
CMessageImageObj &CMessageImageObj::operator=(const CMessageImageObj &other) = default;
CMessageImageObj::~CMessageImageObj() = default;

void CMessageImageObj::toJson(Json::Value &value, bool withType)
{
    CMessageObj::toJson(value, withType);
    value["taskId"] = m_strTaskId;
    // Widened to a signed 64-bit number, which holds the whole 32-bit range: 4294967295 is written
    // as such and not as -1.
    value["fSize"] = Json::Int64(m_nFileSize);
    value["width"] = m_nWidth;
    value["height"] = m_nHeight;
}

bool CMessageImageObj::getFromJson(const Json::Value &value)
{
    if (!kxjson::readable(value))
        return false;
    m_strTaskId = kxjson::text(value, "taskId");
    // Matches the 32-bit field. The width and height are left alone, so a reused object still has
    // its earlier ones after a parse.
    m_nFileSize = low32(value, "fSize");
    return true;
}

// --- file ---

CMessageFileObj::CMessageFileObj()
    : CMessageObj(MSG_OBJ_FILE)
{
}
CMessageFileObj::CMessageFileObj(const CMessageFileObj &other) = default;
CMessageFileObj &CMessageFileObj::operator=(const CMessageFileObj &other) = default;
CMessageFileObj::~CMessageFileObj() = default;

void CMessageFileObj::toJson(Json::Value &value, bool withType)
{
    CMessageObj::toJson(value, withType);
    value["fName"] = m_strFileName;
    // File sizes keep all 64 bits, unlike those of pictures and voice clips: 4294967301 goes out
    // and comes back whole.
    value["fSize"] = Json::UInt64(m_nFileSize);
    // Goes out as the number 1 or 0, not as a JSON boolean; the reader below expects an integer.
    value["online"] = m_bIsOnline ? 1 : 0;
    // An id of 0 or less means there is none to send, so the key is left out.
    if (m_nShareFileId > 0)
        value["shareFileId"] = m_nShareFileId;
    value["taskId"] = m_strTaskId;
}

bool CMessageFileObj::getFromJson(const Json::Value &value)
{
    if (!kxjson::readable(value))
        return false;
    m_strFileName = kxjson::text(value, "fName");
    m_nFileSize = kxjson::number<uint64_t>(value, "fSize");
    // Seeded with the present flag, so a member that does not read changes nothing. Any number but
    // 0 counts as online: 2 reads as true and is written back as 1.
    int online = m_bIsOnline ? 1 : 0;
    CJsonParam::getInt(msgjson::member(value, "online"), online);
    m_bIsOnline = online != 0;
    // A file object without the key keeps the id it had.
    if (value.isMember("shareFileId"))
        CJsonParam::getInt(value["shareFileId"], m_nShareFileId);
    m_strTaskId = kxjson::text(value, "taskId");
    return true;
}

// --- location ---

CMessageLocationObj::CMessageLocationObj()
    : CMessageObj(MSG_OBJ_LOCATION)
{
}
CMessageLocationObj::CMessageLocationObj(const CMessageLocationObj &other) = default;
CMessageLocationObj &CMessageLocationObj::operator=(const CMessageLocationObj &other) = default;
CMessageLocationObj::~CMessageLocationObj() = default;

void CMessageLocationObj::toJson(Json::Value &value, bool withType)
{
    CMessageObj::toJson(value, withType);
    value["desc"] = m_strDescription;
    value["latitude"] = m_dLatitude;
    value["longitude"] = m_dLogitude;
}

bool CMessageLocationObj::getFromJson(const Json::Value &value)
{
    if (!kxjson::readable(value))
        return false;
    m_strDescription = kxjson::text(value, "desc");
    // Both coordinates are read independently: if one does not read, it keeps its old value while
    // the other is still updated.
    CJsonParam::getDouble(msgjson::member(value, "latitude"), m_dLatitude);
    CJsonParam::getDouble(msgjson::member(value, "longitude"), m_dLogitude);
    return true;
}

// --- voice ---

CMessageAudioObj::CMessageAudioObj()
    : CMessageObj(MSG_OBJ_AUDIO)
{
}
CMessageAudioObj::CMessageAudioObj(const CMessageAudioObj &other) = default;
CMessageAudioObj &CMessageAudioObj::operator=(const CMessageAudioObj &other) = default;
CMessageAudioObj::~CMessageAudioObj() = default;

void CMessageAudioObj::toJson(Json::Value &value, bool withType)
{
    CMessageObj::toJson(value, withType);
    value["duration"] = m_nDuration;
    value["fSize"] = Json::Int64(m_nFileSize);
    value["fName"] = m_strFileName;
    value["taskId"] = m_strTaskId;
}

bool CMessageAudioObj::getFromJson(const Json::Value &value)
{
    if (!kxjson::readable(value))
        return false;
    // Lenient, so a duration that does not read stays as it was, while the size below is assigned
    // in any case.
    readUnsigned(value, "duration", m_nDuration);
    m_nFileSize = low32(value, "fSize");
    m_strFileName = kxjson::text(value, "fName");
    m_strTaskId = kxjson::text(value, "taskId");
    return true;
}

// --- mention ---

CMessageRemindObj::CMessageRemindObj()
    : CMessageObj(MSG_OBJ_REMIND)
{
}
CMessageRemindObj::CMessageRemindObj(const CMessageRemindObj &other) = default;
CMessageRemindObj &CMessageRemindObj::operator=(const CMessageRemindObj &other) = default;
CMessageRemindObj::~CMessageRemindObj() = default;

void CMessageRemindObj::toJson(Json::Value &value, bool withType)
{
    CMessageObj::toJson(value, withType);
    // The account travels under "uid"; the reader must use the same key.
    value["uid"] = m_strAccount;
    value["text"] = m_strText;
}

bool CMessageRemindObj::getFromJson(const Json::Value &value)
{
    if (!kxjson::readable(value))
        return false;
    m_strAccount = kxjson::text(value, "uid");
    m_strText = kxjson::text(value, "text");
    return true;
}

// --- task card ---

CMessageTaskmngObj::CMessageTaskmngObj()
    : CMessageObj(MSG_OBJ_TASKMNG)
{
}
CMessageTaskmngObj::CMessageTaskmngObj(const CMessageTaskmngObj &other) = default;
CMessageTaskmngObj &CMessageTaskmngObj::operator=(const CMessageTaskmngObj &other) = default;
CMessageTaskmngObj::~CMessageTaskmngObj() = default;

void CMessageTaskmngObj::toJson(Json::Value &value, bool withType)
{
    // The card's message type is left out here and in the reader, so a parse leaves it as set; a
    // caller that needs it has to carry it separately.
    CMessageObj::toJson(value, withType);
    value["title1"] = m_strTitle1;
    value["title2"] = m_strTitle2;
    value["bus_type"] = m_strBusiType;
    value["url"] = m_strURL;
    value["scene"] = m_strScene;
}

bool CMessageTaskmngObj::getFromJson(const Json::Value &value)
{
    if (!kxjson::readable(value))
        return false;
    m_strTitle1 = kxjson::text(value, "title1");
    m_strTitle2 = kxjson::text(value, "title2");
    // The key has an underscore, unlike the other keys of the card, and must match the one written
    // above.
    m_strBusiType = kxjson::text(value, "bus_type");
    m_strURL = kxjson::text(value, "url");
    m_strScene = kxjson::text(value, "scene");
    return true;
}
