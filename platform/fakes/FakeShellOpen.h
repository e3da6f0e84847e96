/*
 * Turns the three kinds of desktop request into entries of one list, in call order, and opens
 * nothing. All go through record(), which appends first and then gives the set answer, so a
 * request told to fail is listed too.
 */
#pragma once

#include "platform/IShellOpen.h"

#include <QList>
#include <QUrl>

// Records what would have reached the desktop; every request succeeds unless told otherwise.
class FakeShellOpen : public IShellOpen
{
public:
    enum Kind { OpenUrl, ShowInFileManager, StartDetached };
    // Only the fields of its kind are filled: url for OpenUrl and ShowInFileManager, program and
    // arguments for StartDetached.
    struct Request
    {
        Kind kind;
        QUrl url;
        QString program;
        QStringList arguments;
    };

    bool openUrl(const QUrl &url) override { return record({ OpenUrl, url, {}, {} }); }
    bool showInFileManager(const QUrl &place) override
    {
        return record({ ShowInFileManager, place, {}, {} });
    }
    bool startDetached(const QString &program, const QStringList &arguments) override
    {
        return record({ StartDetached, {}, program, arguments });
    }

    // The answer of the next requests.
    void setSucceeds(bool succeeds) { m_succeeds = succeeds; }
    const QList<Request> &requests() const { return m_requests; }
    void clear() { m_requests.clear(); }

private:
    bool record(const Request &request)
    {
        m_requests.append(request);
        return m_succeeds;
    }

    bool m_succeeds = true;
    QList<Request> m_requests;
};
