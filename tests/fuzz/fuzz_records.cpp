// The JSON records received from the servers: the session's records, the team records, the
// role records and the favourites list answer.
// Property: a record that reads a value writes what it read, and a fresh record reading that
// write writes it again unchanged; records that are only read never throw past their reader.
#include "FuzzSupport.h"

#include "directory/org/CRoleParam.h"
#include "models/people/CIMFavoriteModel.h"
#include "session/json/CJsonParam.h"
#include "session/records/CIMCmdLoginResponse.h"
#include "session/records/CIMLoginUserInfo.h"
#include "session/records/CIMUserPrivileges.h"
#include "session/records/CUserLoginHrefParam.h"
#include "session/records/CUserOnlineStatus.h"
#include "session/records/CUserPhoneAreaParam.h"
#include "session/records/CVNCControlInfo.h"
#include "teams/CBulletinParam.h"
#include "teams/CMessageTeamLists.h"
#include "teams/CTeamMemberParam.h"
#include "teams/CTeamParam.h"
#include "teams/CUpdateTeamParam.h"
#include "teams/CUpdateTeamTaskmngParam.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace {

using Factory = std::function<std::unique_ptr<CJsonParam>()>;

// The lambda captures nothing, so each call builds a new default-constructed T and hands ownership
// to the caller through the base pointer. No record outlives the check that asked for it.
template <typename T> Factory make()
{
    return [] { return std::unique_ptr<CJsonParam>(new T); };
}

// The table is built on the first call and reused for later inputs. It holds factories, not
// records, so nothing one input leaves in a record reaches the next. The name beside each factory
// doubles as the failure message in checkWrittenRecord.
const std::vector<std::pair<const char *, Factory>> &writtenRecords()
{
    static const std::vector<std::pair<const char *, Factory>> records = {
        { "CUserOnlineStatus", make<CUserOnlineStatus>() },
        { "CUserOnlineStatusParam", make<CUserOnlineStatusParam>() },
        { "CUserLoginHrefItemParam", make<CUserLoginHrefItemParam>() },
        { "CUserLoginHrefParam", make<CUserLoginHrefParam>() },
        { "CUserPhoneAreaParam", make<CUserPhoneAreaParam>() },
        { "CVNCControlInfo", make<CVNCControlInfo>() },
        { "CVNCRepeaterInfo", make<CVNCRepeaterInfo>() },
        { "CTeamParam", make<CTeamParam>() },
        { "CBulletinParam", make<CBulletinParam>() },
        { "CTeamMemberParam", make<CTeamMemberParam>() },
        { "CUpdateTeamParam", make<CUpdateTeamParam>() },
        { "CUpdateTeamTaskmngParam", make<CUpdateTeamTaskmngParam>() },
        { "CMessageTeamMembers", make<CMessageTeamMembers>() },
        { "CMessageTeamSearchList", make<CMessageTeamSearchList>() },
        { "CRoleParam", make<CRoleParam>() },
    };
    return records;
}

// Starts from an empty object, so the result holds what toJson put there and nothing of the JSON
// the record was read from.
Json::Value written(CJsonParam &record)
{
    Json::Value out(Json::objectValue);
    record.toJson(out);
    return out;
}

void checkWrittenRecord(const char *name, const Factory &factory, const Json::Value &value)
{
    std::unique_ptr<CJsonParam> first = factory();
    bool read = false;
    try {
        read = first->getFromJson(value);
    } catch (const std::exception &) {
        read = false; // some readers let the library's exceptions out; the session catches them
    }
    // A refused value is an acceptable outcome: the property binds only records whose reader said
    // yes.
    if (!read)
        return;
    // The input itself is never compared with this write, so a reader may drop unknown members or
    // normalise values. Only the first and second writes must agree.
    const Json::Value once = written(*first);
    // A separate object at its defaults, so a value kept from the first reading cannot hide a
    // field that the write lost.
    std::unique_ptr<CJsonParam> second = factory();
    // Outside the try above: a reader that throws on its own record's write ends the run instead
    // of counting as a refusal.
    KX_FUZZ_CHECK(second->getFromJson(once), name);
    const Json::Value twice = written(*second);
    if (!(once == twice)) {
        std::fprintf(stderr, "%s\nfirst:  %s\nsecond: %s\n", name,
                     CJsonParam::JsonObjToString(once).c_str(),
                     CJsonParam::JsonObjToString(twice).c_str());
        KX_FUZZ_CHECK(false, "a record's write does not read back as itself");
    }
    // The text that goes on the wire parses back to the same text.
    const std::string text = CJsonParam::JsonObjToString(once);
    Json::Value parsed;
    KX_FUZZ_CHECK(CJsonParam::parseJson(text, parsed), "a written record is not JSON");
    // Texts are compared, not values, because Json::Value equality also compares the stored type:
    // an unsigned 5 parses back as a signed 5 and would differ though both print alike.
    KX_FUZZ_CHECK(CJsonParam::JsonObjToString(parsed) == text, name);
}

// A 32-bit field sent as a whole number in either range is written back as that number.
template <typename T>
void checkNumbers32(const Json::Value &value, std::initializer_list<const char *> keys)
{
    T record;
    // The object test comes first because looking up a member by name in an array, string or
    // number is an error in JsonCpp.
    if (!value.isObject() || !record.getFromJson(value))
        return;
    const Json::Value out = written(record);
    for (const char *key : keys) {
        const Json::Value &sent = value[key];
        // An absent key gives null, which is no integer, and is skipped. Accepted are -2147483648
        // to 4294967295, so -1 and 4294967295 are both checked while 4294967296 is passed over.
        if (!sent.isInt64() || sent.asInt64() < INT32_MIN || sent.asInt64() > int64_t(UINT32_MAX))
            continue;
        // Compared as 64 bits so a wrong sign shows: 3000000000 written through a signed 32-bit
        // field would come out as -1294967296. A key missing from the write counts as 0, so
        // leaving out a sent 0 passes and leaving out any other number fails.
        if (out[key].asInt64() != sent.asInt64()) {
            std::fprintf(stderr, "%s: %lld written as %s\n", key,
                static_cast<long long>(sent.asInt64()),
                CJsonParam::JsonObjToString(out[key]).c_str());
            KX_FUZZ_CHECK(false, "a 32-bit field does not write back the number it read");
        }
    }
}

// The reader's answer is ignored and nothing is written back. Only exceptions derived from
// std::exception are absorbed; any other kind ends the run.
template <typename T> void readOnly(const Json::Value &value)
{
    T record;
    try {
        record.getFromJson(value);
    } catch (const std::exception &) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Json::Value value;
    if (!CJsonParam::parseJson(std::string(reinterpret_cast<const char *>(data), size), value))
        return 0;
    // Replies carry records at the top and inside "data".
    const Json::Value &reply = value;
    // The reply is taken by const reference so that looking up "data" cannot insert it; when
    // absent, the second place is a null value. A reply that is not an object, such as [1], is
    // simply tried twice.
    const Json::Value *places[] = {&reply, reply.isObject() ? &reply["data"] : &reply};
    for (const Json::Value *place : places) {
        // Every record type is tried on both places, whatever the JSON was meant for, so readers
        // also meet members of other records and values of the wrong type.
        for (const auto &record : writtenRecords())
            checkWrittenRecord(record.first, record.second, *place);
        checkNumbers32<CTeamParam>(
            *place, { "created_at", "updated_at", "member_updated_at", "max_admin_count" });
        checkNumbers32<CTeamMemberParam>(*place, { "joined_at", "updated_at" });
        checkNumbers32<CBulletinParam>(*place, { "created_at", "updated_at" });
        readOnly<CIMCmdLoginResponse>(*place);
        readOnly<CIMLoginUserInfo>(*place);
        readOnly<CIMUserPrivileges>(*place);
        readOnly<CMessageUserOnlineStatusList>(*place);
        readOnly<CMessageTeamList>(*place);
        readOnly<CIMCmdErrResponse>(*place);
        readOnly<CRoleListParam>(*place);
        readOnly<CIMFavoriteFetchResult>(*place);
        readOnly<CIMFavoriteFetchList>(*place);
        readOnly<CIMFavoriteItem>(*place);
    }
    return 0;
}
