#pragma once

#include <QImage>
#include <QPixmap>
#include <QSize>
#include <QString>

class QMutex;

// Default pictures and masked photos of persons and teams for rows, pop-ups and windows. The
// default pictures are the image cache's and stay owned by it; photos are values. Sizes are
// square, multiplied by the UI factor. Everything here runs on any thread except where it says
// GUI thread: those read the core's models, which list builders therefore read when their job is
// queued (groupHeadReference) and hand to the worker.

// The process-wide head-photo mutex, made on first use and never freed; callers pass it as the
// first argument of the two photo functions, which do not lock it.
QMutex *getHeadPhotoMutex();

// The size and the default picture (grey: offline) of a person's photo of a kind; a kind without
// a default picture leaves defaultImage as it was. Returns true.
bool userHeadPhotoMetrics(int kind, bool grey, QSize &size, QImage *&defaultImage);
// The size and the default picture of a team's photo of a kind. Returns true.
bool groupHeadPhotoMetrics(int kind, QSize &size, QImage *&defaultImage);

// A person's default picture for the kind, and, when the photo path is not empty, the photo
// masked round at the kind's size (empty when the file does not load). Kind 27, the user's own
// device, has the phone pictures and never loads a photo. Returns true.
bool getUserHeadPhoto(QMutex *mutex, const QString &jid, int kind, const QString &photoPath,
    bool grey, QImage *&defaultImage, QImage &image);

// A team's default picture and photo. The reference is the head information when it is not
// empty, else the team's portrait path as the team handler gives it for the kind's size; a
// reference with a slash or backslash is a file, loaded masked; a number n names the built-in
// team picture n (image cache 20 + n, for the 18 pictures 0 to 17; another number keeps the
// kind's default). Returns true. GUI thread (it may look the team up).
bool getGroupHeadPhoto(QMutex *mutex, const QString &groupJid, int kind,
    const QString &headInformation, bool grey, QImage *&defaultImage, QImage &image);
// The reference getGroupHeadPhoto works from: the head information, or the team's portrait path
// (empty for an unknown team). GUI thread.
QString groupHeadReference(const QString &groupJid, int kind, const QString &headInformation);
// getGroupHeadPhoto from a reference read earlier. Any thread.
bool groupHeadPhotoFromReference(
    int kind, const QString &reference, bool grey, QImage *&defaultImage, QImage &image);

// The picture of a file, masked round at the size (grey: offline); null when the file gives no
// picture. The caller owns the result.
QImage *loadMaskedHeadImage(const QString &path, bool grey, int width, int height);
// The same as a value; an empty image when the file gives no picture.
QImage maskedHeadImage(const QString &path, bool grey, int width, int height);

// The picture of a file, also when its extension names another format than its content.
QImage loadImageFile(const QString &path);
QPixmap loadPixmapFile(const QString &path);
