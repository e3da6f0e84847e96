#pragma once

#include "session/json/CJsonParam.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <string>

namespace kxtest {

// Parses a JSON text of a test table; a text that does not parse fails the test.
inline Json::Value parseJson(const std::string &text)
{
    Json::Value v;
    EXPECT_TRUE(CJsonParam::parseJson(text, v)) << text;
    return v;
}

// The object a JSON text holds; empty when the text is no JSON object.
inline QJsonObject jsonObject(const QByteArray &text)
{
    return QJsonDocument::fromJson(text).object();
}

} // namespace kxtest
