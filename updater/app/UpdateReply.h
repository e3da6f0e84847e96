#pragma once

#include <QString>

#include <string>

// The update service's answer to a check as the engine reads it: a JSON object whose members
// it takes only with their own types ("code" a whole number, "isLatest" and "forceUpdate"
// booleans, "data" and "latestVersion" objects, the texts strings; absent or null members read
// as their defaults), and whose version must be a version.
struct UpdateReply
{
    enum Result {
        // Not JSON, not an object, a member of another type, or a version that is no version.
        Unreadable,
        // A code other than 0 and 1, or "isLatest": the reply lists nothing.
        NothingListed,
        // The latest version's members (the version may be empty).
        Listed,
    };

    QString Version;
    QString Bundle;
    QString ReleaseNote;
    bool ForceUpdate = false;

    // Reads text (UTF-8; anything before its first '{' is dropped). *why: what made it
    // unreadable or list nothing, for the log.
    static Result Parse(const std::string &text, UpdateReply *reply, QString *why = nullptr);
    // One to six dot-separated runs of one to five digits.
    static bool IsVersionText(const QString &text);
};
