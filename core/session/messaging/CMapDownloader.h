#pragma once

#include "runtime/KxCore2Global.h"
#include "session/command/ICmdResultHandler.h"

#include <QObject>
#include <QString>
#include <QStringList>

enum MAP_STATUS {
    MAP_NOT_DOWNLOADING = 0,
    MAP_DOWNLOADING = 1,
};

// Fetches the small map picture of a location message from the static-map service into the
// client's file, writes the description across its foot and reports it by signal. One download
// per message at a time. GUI thread only.
class KXCORE2_EXPORT CMapDownloader : public QObject, public ICmdResultHandler
{
    Q_OBJECT
public:
    static constexpr int COMMAND_TYPE = 500;

    static CMapDownloader *GetInstance();
    static void Release();

    // Always 0; nothing happens while a download for msgId is under way.
    int GetMapImage(double latitude, double longitude, const QString &msgId,
        const QString &filePath, int width, int height, const QString &url,
        const QString &description);
    MAP_STATUS GetMapFileStatus(const QString &msgId) const;
    // Writes text in a dark band across the foot of the picture and saves it as JPEG; a file
    // that is no picture is left as it is.
    static void AddTextToImage(const QString &filePath, const QString &text, int unused);

    // The request for one picture: the service's base (scheme and host), the static-map path
    // and the query, longitude first.
    static QString buildRequestUrl(const QString &base, const QString &key, double latitude,
        double longitude, int width, int height);

    void OnCmdComplete(CIMBaseCommand *command) override;
    void OnCmdError(int code, const QString &message, CIMBaseCommand *command) override;

signals:
    void MapImageDownloaded(
        const QString &msgID, const QString &strFilePath, int nErrorCode, const QString &strUrl);

private:
    CMapDownloader();
    ~CMapDownloader() override;

    static CMapDownloader *m_pInstance;
    QStringList m_pending;
};
