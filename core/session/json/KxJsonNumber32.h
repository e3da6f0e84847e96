#pragma once

#include <json/json.h>

#include <QByteArray>

#include <cstdint>
#include <exception>
#include <limits>

namespace kxjson {

// A 32-bit field as servers send it, signed or unsigned: any number from -2^31 to 2^32 - 1. It
// keeps the number as it was read, so that a write gives back the same; the field's value is the
// number's low 32 bits.
class Number32
{
public:
    Number32(uint32_t value = 0)
        : m_n(value)
    {
    }
    static Number32 fromSigned(int32_t value)
    {
        Number32 n;
        n.m_n = value;
        return n;
    }
    operator uint32_t() const { return static_cast<uint32_t>(m_n); }
    int32_t asSigned() const { return static_cast<int32_t>(static_cast<uint32_t>(m_n)); }
    Json::Value json() const { return Json::Value(static_cast<Json::Int64>(m_n)); }

    // The integer rule over the wider range: a whole number in it, or a text (a decimal
    // number in it, else 0). Anything else leaves the field and gives false.
    bool read(const Json::Value &v)
    {
        constexpr Json::Int64 lowest = std::numeric_limits<int32_t>::min();
        constexpr Json::Int64 highest = std::numeric_limits<uint32_t>::max();
        try {
            if (v.isInt64()) {
                const Json::Int64 n = v.asInt64();
                if (n < lowest || n > highest)
                    return false;
                m_n = n;
                return true;
            }
            if (v.isNumeric())
                return false;
            if (v.isString()) {
                bool ok = false;
                const qlonglong n = QByteArray::fromStdString(v.asString()).toLongLong(&ok, 10);
                m_n = ok && n >= lowest && n <= highest ? n : 0;
                return true;
            }
        } catch (const std::exception &) {
        }
        return false;
    }

private:
    int64_t m_n;
};

} // namespace kxjson
