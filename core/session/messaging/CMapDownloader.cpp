/*
 * Builds a static-map request, hands it to the command handler as a download and, when that ends,
 * draws the description on the picture and signals the result. What the completion handlers need
 * travels with the command: message id, file path and url as JSON in its user parameter, the
 * description in the extended one. The url is not fetched, only handed back on success. m_pending
 * holds the ids under way; it blocks repeat requests and answers status queries.
 */
#include "session/messaging/CMapDownloader.h"

#include "runtime/CSystemSettings.h"
#include "session/command/CIMCommandHandler.h"
#include "session/command/CIMHttpCommand.h"
#include "session/json/CJsonParam.h"
#include "session/messaging/MessagingLog.h"

#include <QFile>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QTextOption>
#include <QUrl>

#include <json/json.h>

CMapDownloader *CMapDownloader::m_pInstance = nullptr;

namespace {

// The C library's general format with six significant digits.
QString general(double value)
{
    return QString::asprintf("%g", value);
}

// Unpacks what GetMapImage packed into the command. The object check matters because jsoncpp
// rejects a key look-up on other kinds of value; a missing key reads as an empty string.
bool readUserData(CIMBaseCommand *command, QString &msgId, QString &filePath, QString &url)
{
    Json::Value data;
    if (!command || !CJsonParam::parseJson(command->getUserParam().toStdString(), data)
        || !data.isObject()) {
        qCInfo(lcKxMessaging) << "map download without its user data";
        return false;
    }
    msgId = QString::fromStdString(data["msgid"].asString());
    filePath = QString::fromStdString(data["filepath"].asString());
    url = QString::fromStdString(data["url"].asString());
    return true;
}

} // namespace

CMapDownloader::CMapDownloader() = default;

CMapDownloader::~CMapDownloader() = default;

CMapDownloader *CMapDownloader::GetInstance()
{
    if (!m_pInstance)
        m_pInstance = new CMapDownloader();
    return m_pInstance;
}

void CMapDownloader::Release()
{
    delete m_pInstance;
    // Cleared so that the next GetInstance builds a fresh object with no ids pending.
    m_pInstance = nullptr;
}

QString CMapDownloader::buildRequestUrl(const QString &base, const QString &key, double latitude,
    double longitude, int width, int height)
{
    QString root = base;
    while (root.endsWith(QLatin1Char('/')))
        root.chop(1);
    // The arg calls work on the query literal alone: width and height fill %1 and %2, then
    // longitude and latitude fill %3 and %4 in both places. The key is joined on afterwards
    // because arg could take its percent escapes for place markers. A longitude of 116.397428 goes
    // out as 116.397.
    return root + QStringLiteral("/v3/staticmap")
        + QStringLiteral("?location=%3,%4&zoom=14&size=%1*%2&markers=mid,,A:%3,%4&key=")
              .arg(width)
              .arg(height)
              .arg(general(longitude), general(latitude))
        + QString::fromLatin1(QUrl::toPercentEncoding(key));
}

int CMapDownloader::GetMapImage(double latitude, double longitude, const QString &msgId,
    const QString &filePath, int width, int height, const QString &url,
    const QString &description)
{
    if (m_pending.contains(msgId))
        return 0;
    CSystemSettings *settings = CIMCommandHandler::systemSettings();
    const QString request = buildRequestUrl(settings ? settings->getStaticMapUrl() : QString(),
        settings ? settings->getStaticMapKey() : QString(), latitude, longitude, width, height);
    auto *command = new CIMHttpCommand(
        this, COMMAND_TYPE, HTTP_MODE_DOWNLOAD, request.toStdString(), std::string());
    command->setUserParamExt(description);
    Json::Value data(Json::objectValue);
    data["msgid"] = msgId.toStdString();
    data["filepath"] = filePath.toStdString();
    data["url"] = url.toStdString();
    command->setUserParam(QString::fromStdString(CJsonParam::JsonObjToString(data)));
    command->setFilePath(filePath);
    CIMCommandHandler::GetInstance()->DoCommand(command);
    m_pending.append(msgId);
    return 0;
}

MAP_STATUS CMapDownloader::GetMapFileStatus(const QString &msgId) const
{
    return m_pending.contains(msgId) ? MAP_DOWNLOADING : MAP_NOT_DOWNLOADING;
}

void CMapDownloader::OnCmdComplete(CIMBaseCommand *command)
{
    QString msgId, filePath, url;
    if (!readUserData(command, msgId, filePath, url))
        return;
    // Drawn before the signal so that receivers find the finished picture. The id leaves m_pending
    // only after the signal, so directly connected receivers still see MAP_DOWNLOADING.
    AddTextToImage(filePath, command->getUserParamExt(), 0);
    emit MapImageDownloaded(msgId, filePath, 0, url);
    m_pending.removeOne(msgId);
}

void CMapDownloader::OnCmdError(int, const QString &, CIMBaseCommand *command)
{
    QString msgId, filePath, url;
    if (!readUserData(command, msgId, filePath, url))
        return;
    emit MapImageDownloaded(msgId, filePath, 1, QString());
    m_pending.removeOne(msgId);
}

void CMapDownloader::AddTextToImage(const QString &filePath, const QString &text, int)
{
    if (!QFile::exists(filePath))
        return;
    QImage image;
    if (!image.load(filePath) || image.isNull()) {
        qCInfo(lcKxMessaging) << "map picture does not read; left as it is";
        return;
    }
    // QPainter cannot draw on palette images, hence the conversion.
    image = image.convertToFormat(QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setPen(Qt::white);
    QFont font = painter.font();
    font.setPixelSize(15);
    painter.setFont(font);
    const QFontMetrics metrics(font);
    const int W = image.width();
    const int H = image.height();
    const int w = metrics.horizontalAdvance(text);
    const int L = metrics.ascent() + metrics.descent();
    // Integer division plus one estimates the wrapped lines: text 620 wide on a picture 300 wide
    // gives 630 / 300 + 1 = 3. With L at 18 and H at 200 the band starts at 136, is 64 high and
    // ends at the lower edge.
    const int lines = (w + 10) / W + 1;
    const QRect band(0, H - lines * L - 10, W, lines * L + 10);
    painter.fillRect(band, QColor(20, 20, 20));
    QTextOption option(Qt::AlignLeft | Qt::AlignTop);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    painter.drawText(QRectF(band.adjusted(5, 5, 0, 0)), text, option);
    painter.end();
    // Written as JPEG over the same file, whatever its name or former format.
    if (!image.save(filePath, "JPG"))
        qCWarning(lcKxMessaging) << "map picture could not be saved";
}
