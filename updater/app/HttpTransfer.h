#pragma once

#include <QString>
#include <QtGlobal>

#include <functional>
#include <map>
#include <string>

// What the update engine's two transfers are given.
struct TransferOptions
{
    // Trace lines of the library on standard output (masked as log lines are).
    bool Verbose = false;
    // Request header lines "name:value", in name order.
    std::map<std::string, std::string> Headers;
    // PEM certificates the server's certificate must chain to; empty: the system's.
    QString CaCertificates;
    // 0: the transfer's own (a GET 3 s and 3 s, a download 10 s and 1200 s).
    int ConnectTimeoutMs = 0;
    int TotalTimeoutMs = 0;
    // A GET keeps at most this many body bytes; a longer body fails. 0: 1 MiB.
    qint64 MaxBodyBytes = 0;
    // A GET follows redirects as a download does (at most 5); a redirect it does not follow
    // fails.
    bool FollowRedirects = false;
    // A download: after each write, the file's size and the size expected (the resume offset
    // plus the announced length; 0 while unknown). Returning false stops the transfer.
    std::function<bool(qint64 position, qint64 total)> Progress;
    // A download: the pause after the file is closed, in milliseconds; -1: the default.
    int PauseMs = -1;
};

// Results of the transfers besides the library's own codes (0 is success).
enum TransferResult : int {
    TRANSFER_NO_HANDLE = 2,
    // The HTTP status was 400 or more, or 416 to a request without a range.
    TRANSFER_HTTP_ERROR = 22,
    TRANSFER_WRITE_ERROR = 23,
    TRANSFER_STOPPED = 42,
    TRANSFER_CANNOT_OPEN_FILE = 92,
    // A status that is neither a body nor an error (204, a redirect that was not followed).
    TRANSFER_UNEXPECTED_STATUS = 8,
};

// The pause after a download unless the options name another.
constexpr int kDownloadPauseMs = 100;

// GETs the UTF-8 url and appends its body to response. Only a complete answer with a status
// below 400 is kept (below 300 when redirects are followed); on any failure response is as it
// was. The library's result code.
int HttpGet(std::string &response, const TransferOptions &options, const std::string &url);

// Downloads the UTF-8 url into the file at path, resuming after the bytes the file holds: a
// 206 answer is appended, a 200 answer rewrites the file from its start, a 416 answer to the
// range leaves the file as the complete one (0), and any other status writes nothing. The
// library's result code, or one of TransferResult.
int HttpDownloadFile(const std::string &url, const TransferOptions &options, const QString &path);

// Downloads url into dir + name by way of dir + name + ".tmp" and renames it when complete; 1
// when the final file is in place, else 0 (the ".tmp" stays for the next attempt). An empty
// name is the part of url after its last '/'; it must be a plain file name. dir ends with '/'.
// *result, when given: the transfer's result code (or TRANSFER_WRITE_ERROR for the rename).
int DownloadToFile(const QString &url, QString name, const QString &dir,
    const TransferOptions &options = TransferOptions(), int *result = nullptr);

// The library's text for a result code.
QString TransferErrorText(int result);

std::string WideToUtf8(const QString &text);
QString Utf8ToWide(const std::string &text);
// printf-style formatting into a narrow string; a null format gives an empty one.
std::string FormatAnsi(const char *format, ...) Q_ATTRIBUTE_FORMAT_PRINTF(1, 2);
