#pragma once

#include "CJsonParam.h"

#include <gtest/gtest.h>

#include <string>

namespace sessiontest {

// Parses a JSON text of a test table; a text that does not parse fails the test.
inline Json::Value parse(const std::string &text)
{
    Json::Value v;
    EXPECT_TRUE(CJsonParam::parseJson(text, v)) << text;
    return v;
}

} // namespace sessiontest
