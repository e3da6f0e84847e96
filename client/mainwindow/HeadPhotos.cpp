/*
 * Turns a kind number into a pixel size and a built-in picture for a person or team, and loads
 * photo files masked to that size. Callers get two results side by side: a pointer owned by the
 * image cache, and a photo held by value that is empty when its file gives no picture. Team photos
 * take two steps: groupHeadReference reads the models, then groupHeadPhotoFromReference works from
 * the resulting string alone. The file loaders at the end try the path first and decode the raw
 * bytes only as a second attempt.
 */
#include "mainwindow/HeadPhotos.h"

#include "foundation/CImageCache.h"
#include "models/hub/CIMModels.h"
#include "models/people/CIMGroupModel.h"
#include "runtime/CUtil.h"
#include "runtime/registry/CIMBussHandlers.h"
#include "session/group/CIMGroupHandler.h"
#include "shell/CAppInstance.h"
#include "teams/CTeamParam.h"

#include <QFile>
#include <QMutex>

#include <memory>

namespace {

// The built-in team pictures: six mosaics in three colourings, from image 20 on.
constexpr int kFirstTeamPicture = 20;
constexpr int kTeamPictures = 18;

QImage *cached(int index)
{
    return CAppInstance::GetInstance()->getImageCache()->getImage(index);
}

// The cast drops the fraction: with a factor of 1.25, 30 becomes 37.
int scaled(int size)
{
    return int(size * CAppInstance::GetInstance()->getUIFactor());
}

// The bytes of a file with one zero byte after them; empty when it does not open.
QByteArray fileWithTrailingZero(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    QByteArray bytes = file.readAll();
    // Even an empty file gives one byte here, so callers can take an empty result to mean that the
    // open failed.
    bytes.append('\0');
    return bytes;
}

// Whether the file's header names another format than its extension.
bool extensionLies(const QString &path)
{
    return CUtil::getImageFileFormat(path) != CUtil::getImageExtFormat(CUtil::getFileExt(path));
}

} // namespace

QMutex *getHeadPhotoMutex()
{
    // A function-local static is initialised once even when threads race for the first call; as it
    // is never deleted, it still exists during static destruction at exit.
    static QMutex *mutex = new QMutex;
    return mutex;
}

bool userHeadPhotoMetrics(int kind, bool grey, QSize &size, QImage *&defaultImage)
{
    int side = 40;
    // -1 means no picture: a kind missing from the switch gets side 40 and leaves defaultImage
    // untouched, so the caller must have initialised that pointer.
    int offline = -1;
    int online = -1;
    switch (kind) {
    case 0:
    case 20:
        offline = 1;
        online = 6;
        break;
    case 3:
    case 25:
        side = 30;
        offline = 0;
        online = 5;
        break;
    case 5:
        side = 20;
        offline = 4;
        online = 9;
        break;
    // The size of kind 3 with the pictures of kind 0.
    case 18:
        side = 30;
        offline = 1;
        online = 6;
        break;
    case 28:
        offline = online = 38;
        break;
    default:
        break;
    }
    size = QSize(scaled(side), scaled(side));
    if (offline >= 0)
        defaultImage = cached(grey ? offline : online);
    return true;
}

bool groupHeadPhotoMetrics(int kind, QSize &size, QImage *&defaultImage)
{
    int side = 30;
    int picture = -1;
    switch (kind) {
    case 3:
    case 25:
        picture = 21;
        break;
    case 5:
        side = 20;
        picture = 20;
        break;
    case 7:
        side = 40;
        picture = 22;
        break;
    case 9:
        side = 80;
        picture = 22;
        break;
    default:
        break;
    }
    size = QSize(scaled(side), scaled(side));
    if (picture >= 0)
        defaultImage = cached(picture);
    return true;
}

bool getUserHeadPhoto(QMutex *, const QString &, int kind, const QString &photoPath, bool grey,
    QImage *&defaultImage, QImage &image)
{
    // Returns before image is touched, so image keeps whatever the caller had in it.
    if (kind == 27) {
        defaultImage = cached(grey ? 69 : 70);
        return true;
    }
    QSize size;
    userHeadPhotoMetrics(kind, grey, size, defaultImage);
    if (!photoPath.isEmpty())
        image = maskedHeadImage(photoPath, grey, size.width(), size.height());
    return true;
}

QString groupHeadReference(const QString &groupJid, int kind, const QString &headInformation)
{
    if (!headInformation.isEmpty())
        return headInformation;
    CIMGroupModel *groups = CIMModels::GetInstance()->GetGroupModel();
    CTeamParam team;
    if (!groups || !groups->findGroupByID(groupJid, team))
        return QString();
    CIMGroupHandler *handler = CIMBussHandlers::GetInstance()->GetGroupHandler();
    if (!handler)
        return QString();
    QSize size;
    QImage *unused = nullptr;
    groupHeadPhotoMetrics(kind, size, unused);
    // Compared after scaling, because the metrics are already scaled: kinds 3 and 25 give 1, kind
    // 7 gives 2, and kinds 5 (side 20) and 9 (side 80) give 0.
    const int sizeKind = size.width() == scaled(30) ? 1 : size.width() == scaled(40) ? 2 : 0;
    return handler->getPortraitPath(QString::fromStdString(team.getTeamId()),
        QString::fromStdString(team.getHeadInfo()), sizeKind);
}

bool groupHeadPhotoFromReference(
    int kind, const QString &reference, bool grey, QImage *&defaultImage, QImage &image)
{
    QSize size;
    // The kind's default goes in first, so an empty reference or a number out of range leaves it
    // standing.
    groupHeadPhotoMetrics(kind, size, defaultImage);
    if (reference.contains(QLatin1Char('\\')) || reference.contains(QLatin1Char('/'))) {
        QString path = reference;
        path.replace(QLatin1Char('\\'), QLatin1Char('/'));
        image = maskedHeadImage(path, grey, size.width(), size.height());
        return true;
    }
    if (reference.isEmpty())
        return true;
    bool ok = false;
    const int number = reference.toInt(&ok, 10);
    // Text that is not a number counts as 0 and picks image 20; 17 picks image 37, while 18 and -1
    // fail the range test below.
    const int picture = ok ? number : 0;
    // Only the team pictures: a number from outside (a team's head information) must not pick
    // another built-in image or read outside the cache.
    if (picture >= 0 && picture < kTeamPictures)
        defaultImage = cached(kFirstTeamPicture + picture);
    return true;
}

bool getGroupHeadPhoto(QMutex *, const QString &groupJid, int kind, const QString &headInformation,
    bool grey, QImage *&defaultImage, QImage &image)
{
    return groupHeadPhotoFromReference(
        kind, groupHeadReference(groupJid, kind, headInformation), grey, defaultImage, image);
}

QImage *loadMaskedHeadImage(const QString &path, bool grey, int width, int height)
{
    const QImage picture = loadImageFile(path);
    if (picture.width() == 0)
        return nullptr;
    return CAppInstance::GetInstance()->composeHeadImage(picture, QSize(width, height), true, grey);
}

QImage maskedHeadImage(const QString &path, bool grey, int width, int height)
{
    // Takes over the raw pointer and frees it on return; the copy handed back shares the pixels by
    // reference count and so outlives it.
    const std::unique_ptr<QImage> image(loadMaskedHeadImage(path, grey, width, height));
    return image ? *image : QImage();
}

QImage loadImageFile(const QString &path)
{
    QImage image(path);
    // The formats are compared only after a failed load, so a file that loads at once skips the
    // extra read.
    if (image.width() == 0 && extensionLies(path)) {
        const QByteArray bytes = fileWithTrailingZero(path);
        if (!bytes.isEmpty())
            return QImage::fromData(bytes);
    }
    return image;
}

// Makes the same two attempts as loadImageFile; when the second decode fails too, the result is a
// null pixmap.
QPixmap loadPixmapFile(const QString &path)
{
    QPixmap pixmap(path);
    if (pixmap.width() == 0 && extensionLies(path)) {
        const QByteArray bytes = fileWithTrailingZero(path);
        if (!bytes.isEmpty()) {
            QPixmap decoded;
            decoded.loadFromData(bytes);
            return decoded;
        }
    }
    return pixmap;
}
