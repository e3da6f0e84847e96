#pragma once

#include "session/json/CJsonParam.h"
#include "teams/TeamJson.h"

#include <json/json.h>

#include <cstdint>
#include <list>
#include <string>

// One list of fields per team record, walked by a reader or by a writer, so that the keys a
// record writes and the keys it reads back cannot drift apart. A record declares
//     template <typename F> void fields(F &f);
// and names each member once: f.text("id", m_strTeamId); f.number("reason", m_nReason); ...
namespace teamjson {

inline Json::Value jsonNumber(int32_t v)
{
    return Json::Value(static_cast<Json::Int>(v));
}
inline Json::Value jsonNumber(uint32_t v)
{
    return Json::Value(static_cast<Json::UInt>(v));
}
inline Json::Value jsonNumber(uint64_t v)
{
    return Json::Value(static_cast<Json::UInt64>(v));
}
inline Json::Value jsonNumber(const Number32 &v)
{
    return v.json();
}

// Reads by the team rules. The value is an object or null (readFields checks that first).
class FieldReader
{
public:
    explicit FieldReader(const Json::Value &object)
        : m_object(object)
    {
    }

    void text(const char *key, std::string &out) const { out = teamjson::text(m_object, key); }
    // Taken only when the member is a JSON string; anything else keeps the field.
    void stringOnly(const char *key, std::string &out) const
    {
        const Json::Value &v = member(key);
        if (v.isString())
            out = v.asString();
    }
    template <typename T> void integer(const char *key, T &out) const
    {
        teamjson::integer(m_object, key, out);
    }
    template <typename T> void number(const char *key, T &out) const
    {
        out = numberOf<T>(member(key));
    }
    void boolean(const char *key, bool &out) const { out = teamjson::boolean(m_object, key); }
    // A zero-based index sent one-based: the integer rule, one subtracted when it was read.
    void pageIndex(const char *key, int32_t &out) const
    {
        int n = 0;
        if (CJsonParam::getInt(member(key), n))
            out = n - 1;
    }
    // Written but never read back.
    template <typename T> void written(const char *, const T &) const { }
    // A step that only a read takes, after the fields named before it.
    template <typename Step> void onRead(Step step) const { step(); }

    // Lists start empty; a member that is no array (missing, null, anything else) leaves them
    // so. Each element stays in the list, read as far as it goes.
    void texts(const char *key, std::list<std::string> &out) const
    {
        eachElement(key, out, [](const Json::Value &v) { return textOf(v); });
    }
    void integers(const char *key, std::list<int32_t> &out) const
    {
        eachElement(key, out, [](const Json::Value &v) {
            int n = 0;
            CJsonParam::getInt(v, n);
            return static_cast<int32_t>(n);
        });
    }
    template <typename Record> void records(const char *key, std::list<Record> &out) const
    {
        eachElement(key, out, [](const Json::Value &v) {
            Record record;
            record.getFromJson(v);
            return record;
        });
    }
    // A nested record reads its own object; its result is not checked.
    void record(const char *key, CJsonParam &out) const { out.getFromJson(member(key)); }

private:
    const Json::Value &member(const char *key) const
    {
        static const Json::Value null;
        return m_object.isObject() ? m_object[key] : null;
    }
    template <typename List, typename Read>
    void eachElement(const char *key, List &out, Read read) const
    {
        out.clear();
        const Json::Value &array = member(key);
        if (!array.isArray())
            return;
        for (Json::ArrayIndex i = 0; i < array.size(); ++i)
            out.push_back(read(array[i]));
    }

    const Json::Value &m_object;
};

// Writes into the given object; members already there that the record does not name stay.
class FieldWriter
{
public:
    explicit FieldWriter(Json::Value &object)
        : m_object(object)
    {
    }

    void text(const char *key, const std::string &v) { m_object[key] = v; }
    void stringOnly(const char *key, const std::string &v) { m_object[key] = v; }
    template <typename T> void integer(const char *key, T v) { m_object[key] = jsonNumber(v); }
    template <typename T> void number(const char *key, T v) { m_object[key] = jsonNumber(v); }
    void boolean(const char *key, bool v) { m_object[key] = v; }
    void pageIndex(const char *key, int32_t v) { m_object[key] = jsonNumber(v + 1); }
    template <typename T> void written(const char *key, T v) { m_object[key] = jsonNumber(v); }
    template <typename Step> void onRead(Step) { }

    // An empty list goes out as null, never as an empty array.
    void texts(const char *key, const std::list<std::string> &list)
    {
        eachElement(key, list, [](const std::string &v) { return Json::Value(v); });
    }
    void integers(const char *key, const std::list<int32_t> &list)
    {
        eachElement(key, list, [](int32_t v) { return jsonNumber(v); });
    }
    template <typename Record> void records(const char *key, std::list<Record> &list)
    {
        eachElement(key, list, [](Record &record) { return recordObject(record); });
    }
    void record(const char *key, CJsonParam &record) { m_object[key] = recordObject(record); }

private:
    static Json::Value recordObject(CJsonParam &record)
    {
        Json::Value object(Json::objectValue);
        record.toJson(object);
        return object;
    }
    template <typename List, typename Write>
    void eachElement(const char *key, List &list, Write write)
    {
        Json::Value array;
        for (auto &element : list)
            array.append(write(element));
        m_object[key] = array;
    }

    Json::Value &m_object;
};

// The read of a record: false at once, changing nothing, unless the value is an object or null.
template <typename Fields> bool readFields(const Json::Value &value, Fields &&fields)
{
    if (!readable(value))
        return false;
    FieldReader reader(value);
    fields(reader);
    return true;
}

template <typename Fields> void writeFields(Json::Value &value, Fields &&fields)
{
    FieldWriter writer(value);
    fields(writer);
}

} // namespace teamjson

// getFromJson and toJson of a team record, both from the record's one field list.
#define TEAMJSON_FIELDS_IO(Class)                                                                  \
    bool Class::getFromJson(const Json::Value &value)                                              \
    {                                                                                              \
        return teamjson::readFields(value, [this](auto &f) { fields(f); });                        \
    }                                                                                              \
    void Class::toJson(Json::Value &value)                                                         \
    {                                                                                              \
        teamjson::writeFields(value, [this](auto &f) { fields(f); });                              \
    }
