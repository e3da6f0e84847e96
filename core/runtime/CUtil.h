#pragma once

#include "runtime/KxCore2Global.h"

#include <QDate>
#include <QDateTime>
#include <QFileInfoList>
#include <QMap>
#include <QString>

#include <string>
#include <vector>

enum IMAGE_FORMAT {
    IMAGE_FORMAT_UNKNOWN = 0,
    IMAGE_FORMAT_JPG = 1,
    IMAGE_FORMAT_PNG = 2,
    IMAGE_FORMAT_GIF = 3,
    IMAGE_FORMAT_BMP = 4,
};

// Helpers shared by the core and the client. Whatever asks the machine (network, folders, OS and
// device facts, browser) goes through the platform layer, so tests can stand in for it. Times
// come from CKxClock.
class KXCORE2_EXPORT CUtil
{
public:
    // Hashes, identifiers, system facts.
    static QString CalFileMD5Hash(const QString &filePath);
    static QString GetStringMD5(const QString &text);
    // "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}", lowercase.
    static QString GenerateGUIDString();
    // The OS version text sent to the servers (an installation setting, "10" by default).
    static QString GetOSVersion();
    // The system's name the login reports.
    static QString GetOSName();
    // True on Windows 7 and every later version (the stand-in reports a current system).
    static bool isWin7Up();
    static QString getDeviceID();
    static QString getDeviceName();
    static bool isInternetConnected();
    // Milliseconds since the user last touched keyboard or mouse.
    static qint64 getUserIdleTime();
    // A known folder by its shell id (5 documents, 26 application data, 40 profile), without a
    // trailing separator; empty for another id or when it cannot be had.
    static QString getSpecialFolderPath(int folder);

    // Text escaping.
    static QString HtmlEncode(const QString &text);
    static QString HtmlDecode(const QString &text);
    static unsigned char ToHex(unsigned char x);
    static unsigned char FromHex(unsigned char x);
    static std::string UrlEncode(const std::string &text);
    static QString UrlEncode2(const QString &text);
    static std::string UrlDecode(const std::string &text);
    // "%" is encoded first and decoded last, so every name comes back as it was.
    static QString fileNameUrlEncode(const QString &name);
    static QString fileNameUrlDecode(const QString &text);
    static bool isUnFormatFileName(const QString &name);

    // Files and folders. "The file name of a path" splits at '/' and '\'.
    static QString filePath2FileName(const QString &path);
    static QString getFileExt(const QString &path);
    // The extension when it may end a cached file's name (1 to 5 ASCII letters or digits);
    // empty otherwise.
    static QString plainFileExt(const QString &ext);
    static QString removeFileExt(const QString &path);
    static QString getShortFileName(const QString &name);
    static qint64 getFileSize(const QString &path);
    static QFileInfoList GetFileList(const QString &folder, bool recursive);
    static bool copyDirectoryFiles(const QString &fromDir, const QString &toDir, bool overwrite);
    static bool makeSureDirExsit(const std::string &path);
    static void WriteBinaryFile(const QString &path, const char *data, qint64 length);
    static bool IsImageFile(const QString &path);
    static bool isPngFile(const QString &path);
    static int getImageExtFormat(const QString &ext);
    static int getImageFileFormat(const QString &path);

    // Dates and times (local time).
    static QString getDateString(const QDate &date);
    static QDate getDateFromString(const QString &text);
    static QString getDateTimeString(const QDateTime &dateTime);
    // The same text for a time in seconds since the epoch, without QDateTime's reading of the
    // zone file on every call (it is read again at most once a second).
    static QString getDateTimeStringFromSecs(qint64 secs);
    static QDateTime getDateTimeFromString(const QString &text);
    static QString getNowDateString();
    static QString getNowDateTimeString();
    static QString getScreenCaptureDefaultFileName();
    static QString formatChatDatetime(const QString &dateTime);
    static QString formatDatetime(const QString &dateTime, bool isLong);

    // Strings.
    static int getQStringChinaLength(const QString &text);
    static void splitString(
        const std::string &text, const std::string &delimiters, std::vector<std::string> &pieces);
    static QMap<QString, QString> string2map(const QString &text);
    static void string_replace(std::string &text, const std::string &from, const std::string &to);

    // Full pinyin and initials of a Chinese text.
    static bool genPinYin(
        const QString &text, QString &pinyin, QString &initials, bool skipUnknown);
};
