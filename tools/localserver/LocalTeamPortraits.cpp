/*
 * Takes team pictures by multipart upload, keeps them in memory and serves them again under an
 * address built from the team id. handle() sorts requests by path into upload() and serve() and
 * returns false for the rest. Both consult the failure switches, and m_pictures is the state they
 * share. An upload is answered with the address that serve() will later resolve.
 */
#include "LocalTeamPortraits.h"

#include "LocalHttpRequest.h"

#include <QJsonObject>
#include <QRegularExpression>
#include <QUrl>

#include <cstdio>

namespace {

const QString kUpload = QStringLiteral("/imm-api/api/group/uploadPhoto");
const QString kPhotos = QStringLiteral("/imm-api/api/group/photo/");

} // namespace

// The HTTP server is not owned; it must outlive this object, because pictureUrl() asks it for
// addresses.
CLocalTeamPortraits::CLocalTeamPortraits(const QString &appKey, LocalHttpServer *http)
    : m_strAppKey(appKey)
    , m_pHttp(http)
{
}

bool CLocalTeamPortraits::handle(const LocalHttpRequest &request, bool tls,
                                 LocalHttpServer::Reply &reply)
{
    const QString path = request.normalPath();
    if (path == kUpload) {
        upload(request, tls, reply);
        return true;
    }
    if (path.startsWith(kPhotos)) {
        serve(path.mid(kPhotos.size()), reply);
        return true;
    }
    return false;
}

void CLocalTeamPortraits::upload(const LocalHttpRequest &request, bool tls,
                                 LocalHttpServer::Reply &reply)
{
    Upload up;
    up.appKey = request.fields().value(QStringLiteral("appKey"));
    up.teamId = request.fields().value(QStringLiteral("teamId"));
    up.fileName = request.fileNames().value(QStringLiteral("file"));
    up.bytes = request.files().value(QStringLiteral("file"));
    // Recorded before the checks, so refused uploads are listed too.
    m_uploads.append(up);
    // The checks run in a fixed order: forced HTTP status, missing data, app key, forced code. The
    // first that applies decides the answer, and nothing is stored.
    if (m_failures.uploadStatus > 0) {
        reply.status = m_failures.uploadStatus;
        reply.body = "{}";
        return;
    }
    if (up.teamId.isEmpty() || up.bytes.isEmpty()) {
        reply.setAnswer(400, QJsonValue(), QStringLiteral("no team or no picture"));
        std::fprintf(stderr, "kx-localserver: team portrait upload without team or picture\n");
        return;
    }
    if (!m_strAppKey.isEmpty() && up.appKey != m_strAppKey) {
        reply.setAnswer(12002, QJsonValue(), QStringLiteral("wrong app key"));
        return;
    }
    if (m_failures.uploadCode != 1) {
        reply.setAnswer(m_failures.uploadCode, QJsonValue(), QStringLiteral("refused"));
        return;
    }
    // "face.png" gives "png". An extension that is not 1 to 5 plain letters or digits is dropped,
    // and the picture is stored without one.
    const int dot = up.fileName.lastIndexOf(QLatin1Char('.'));
    const QString ext = dot < 0 ? QString() : up.fileName.mid(dot + 1);
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9]{1,5}$"));
    // Must come before pictureUrl(), which reads the extension from the stored picture.
    storePicture(up.teamId, up.bytes, plain.match(ext).hasMatch() ? ext : QString());
    QJsonObject data{ { QStringLiteral("teamId"), up.teamId } };
    if (!m_failures.noHeadPhoto)
        data.insert(QStringLiteral("headPhoto"), pictureUrl(up.teamId, tls));
    reply.setAnswer(1, data);
}

void CLocalTeamPortraits::serve(const QString &name, LocalHttpServer::Reply &reply)
{
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    // The extension is cut off and not compared, so 42.png and 42.jpg both find the picture of
    // team 42.
    const QString teamId = QUrl::fromPercentEncoding((dot < 0 ? name : name.left(dot)).toUtf8());
    const auto found = m_pictures.constFind(teamId);
    if (m_failures.serveStatus > 0 || found == m_pictures.constEnd()) {
        reply.status = m_failures.serveStatus > 0 ? m_failures.serveStatus : 404;
        reply.contentType = "text/html";
        reply.body = "<html><body>no such picture</body></html>";
        return;
    }
    // Counts only requests that got a picture, not 404s or forced failures.
    ++m_nServed;
    reply.contentType = "application/octet-stream";
    reply.body = found.value().bytes;
}

void CLocalTeamPortraits::storePicture(const QString &teamId, const QByteArray &bytes,
                                       const QString &ext)
{
    // Replaces the team's earlier picture together with its extension.
    m_pictures.insert(teamId, Picture{ bytes, ext });
}

QString CLocalTeamPortraits::pictureUrl(const QString &teamId, bool tls) const
{
    // A team without a picture gives an address without extension.
    const QString ext = m_pictures.value(teamId).ext;
    const QString path = kPhotos + QString::fromLatin1(QUrl::toPercentEncoding(teamId))
        + (ext.isEmpty() ? QString() : QLatin1Char('.') + ext);
    return tls ? m_pHttp->httpsUrl(path) : m_pHttp->httpUrl(path);
}
