#pragma once

#include "LocalHttpServer.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

class LocalHttpRequest;

// Team portraits of the user service: the multipart upload at /imm-api/api/group/uploadPhoto
// (fields "appKey" and "teamId", part "file") stores the picture and answers its address on the
// same listener, /imm-api/api/group/photo/<team>.<ext>, which serves it. Its code is its own,
// never the client's.
class CLocalTeamPortraits
{
public:
    struct Upload
    {
        QString appKey;
        QString teamId;
        QString fileName;
        QByteArray bytes;
    };
    // Failure switches; the defaults answer normally.
    struct Failures
    {
        int uploadStatus = 0;      // > 0: the upload is answered with this HTTP status
        int uploadCode = 1;        // the "code" of an upload answer
        bool noHeadPhoto = false;  // the upload's "data" lacks "headPhoto"
        int serveStatus = 0;       // > 0: every picture request is answered with this status
    };

    // appKey: the enterprise's; empty accepts any.
    CLocalTeamPortraits(const QString &appKey, LocalHttpServer *http);

    // The LocalHttpServer service entry.
    bool handle(const LocalHttpRequest &request, bool tls, LocalHttpServer::Reply &reply);

    Failures &failures() { return m_failures; }
    // Every upload received, refused ones too, in order.
    QList<Upload> uploads() const { return m_uploads; }
    QByteArray pictureOf(const QString &teamId) const { return m_pictures.value(teamId).bytes; }
    int servedCount() const { return m_nServed; }
    // A picture stored as if uploaded, and the address it is served at.
    void storePicture(const QString &teamId, const QByteArray &bytes, const QString &ext);
    QString pictureUrl(const QString &teamId, bool tls) const;

private:
    struct Picture
    {
        QByteArray bytes;
        QString ext;
    };
    void upload(const LocalHttpRequest &request, bool tls, LocalHttpServer::Reply &reply);
    void serve(const QString &name, LocalHttpServer::Reply &reply);

    QString m_strAppKey;
    LocalHttpServer *m_pHttp;
    Failures m_failures;
    QList<Upload> m_uploads;
    QMap<QString, Picture> m_pictures; // team id -> the last picture stored
    int m_nServed = 0;
};
