#pragma once

#include <QString>

// What the installation gives the updater's downloader ("update.ini" in the program folder,
// never written back, never logged): the cookie a refused HTTP answer is retried with once
// (empty: no retry), and the user and password of every download (empty: none; FTP then logs
// in as "anonymous").
struct DownloadSettings
{
    static constexpr const char *kDefaultCookie = "LiftgateRetry=7c1e93a05bd";

    QString RetryCookie = QLatin1String(kDefaultCookie);
    QString User;
    QString Password;
};
