/*
 * Turns the update service's JSON text into a listed version, a "nothing listed" verdict or an
 * unreadable one. Parse works from the outside in: the JSON itself, the code, the latest flag,
 * then the nested objects and their members, and the first step that fails decides the result. A
 * small reader fetches members by type and remembers the name of the one that did not fit, which
 * becomes the reason for the log. The caller's reply is written only when the result is Listed.
 */
#include "updater/app/UpdateReply.h"

#include <QRegularExpression>

#include <json/json.h>

#include <limits>
#include <memory>

namespace {

// Members as the service types them; the first of another type makes the reply unreadable.
class MemberReader
{
public:
    // An absent or null member leaves *value alone, so what the caller put there beforehand serves
    // as the default.
    bool integer(const Json::Value &object, const char *name, qint64 *value)
    {
        const Json::Value &member = object[name];
        if (member.isNull())
            return true;
        // A whole number written as a real, such as 1.0, passes; 1.5 and the string "1" do not.
        if (!member.isIntegral())
            return mismatch(name);
        // A whole number beyond 64 signed bits is no code the service knows either.
        *value = member.isInt64() ? member.asInt64() : std::numeric_limits<qint64>::max();
        return true;
    }
    bool boolean(const Json::Value &object, const char *name, bool *value)
    {
        const Json::Value &member = object[name];
        if (member.isNull())
            return true;
        if (!member.isBool())
            return mismatch(name);
        *value = member.asBool();
        return true;
    }
    bool text(const Json::Value &object, const char *name, QString *value)
    {
        const Json::Value &member = object[name];
        if (member.isNull())
            return true;
        if (!member.isString())
            return mismatch(name);
        *value = QString::fromStdString(member.asString());
        return true;
    }
    // An object member; an absent one reads as an empty object.
    bool object(const Json::Value &parent, const char *name, Json::Value *value)
    {
        const Json::Value &member = parent[name];
        if (member.isNull()) {
            *value = Json::Value(Json::objectValue);
            return true;
        }
        if (!member.isObject())
            return mismatch(name);
        *value = member;
        return true;
    }
    QString why() const
    {
        return QStringLiteral("\"%1\" is of another type").arg(QLatin1String(m_mismatched));
    }

private:
    // Keeps the pointer and not a copy, so name must outlive the reader; the callers pass
    // literals.
    bool mismatch(const char *name)
    {
        m_mismatched = name;
        return false;
    }
    const char *m_mismatched = "";
};

UpdateReply::Result result(UpdateReply::Result result, const QString &text, QString *why)
{
    if (why)
        *why = text;
    return result;
}

} // namespace

UpdateReply::Result UpdateReply::Parse(const std::string &text, UpdateReply *reply, QString *why)
{
    // With three bytes before the brace, parsing starts at offset 3; with the brace first, or none
    // at all, it starts at 0.
    const size_t brace = text.find('{');
    const size_t from = brace != std::string::npos && brace > 0 ? brace : 0;
    Json::CharReaderBuilder builder;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value root;
    std::string errors;
    if (!reader->parse(text.data() + from, text.data() + text.size(), &root, &errors))
        return result(Unreadable,
            QStringLiteral("not JSON: %1").arg(QString::fromStdString(errors).trimmed()), why);
    if (!root.isObject())
        return result(Unreadable, QStringLiteral("not a JSON object"), why);
    MemberReader read;
    qint64 code = 0;
    if (!read.integer(root, "code", &code))
        return result(Unreadable, read.why(), why);
    // An absent code is still 0 and goes on; a code of 5 ends here with "code 5" as the reason.
    if (code != 0 && code != 1)
        return result(NothingListed, QStringLiteral("code %1").arg(code), why);
    bool latest = false;
    if (!read.boolean(root, "isLatest", &latest))
        return result(Unreadable, read.why(), why);
    if (latest)
        return result(NothingListed, QStringLiteral("the client is the latest"), why);
    Json::Value data;
    Json::Value version;
    UpdateReply listed;
    // The order matters: data must be known to be an object before latestVersion is looked up in
    // it. The chain stops at the first mismatch, so why() names that member.
    if (!read.object(root, "data", &data) || !read.object(data, "latestVersion", &version)
        || !read.text(version, "version", &listed.Version)
        || !read.text(version, "bundle", &listed.Bundle)
        || !read.text(version, "releaseNote", &listed.ReleaseNote)
        || !read.boolean(version, "forceUpdate", &listed.ForceUpdate))
        return result(Unreadable, read.why(), why);
    // The version names the installer's file: nothing but digits and dots.
    if (!listed.Version.isEmpty() && !IsVersionText(listed.Version))
        return result(Unreadable,
            QStringLiteral("the version \"%1\" is not a version").arg(listed.Version.left(64)),
            why);
    *reply = listed;
    return result(Listed, QString(), why);
}

// The pattern is anchored, so the whole text must fit: "10.0.2" passes, while "1..2", "1.2-beta"
// and seven runs fail.
bool UpdateReply::IsVersionText(const QString &text)
{
    static const QRegularExpression version(
        QRegularExpression::anchoredPattern(QStringLiteral("[0-9]{1,5}(\\.[0-9]{1,5}){0,5}")));
    return version.match(text).hasMatch();
}
