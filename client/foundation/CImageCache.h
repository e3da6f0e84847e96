#pragma once

#include <QImage>
#include <QMutex>
#include <QString>

#include <vector>

// The client's frequently drawn built-in pictures, by a fixed index, each decoded once and
// shared by every window and by the list-building threads. The cache keeps ownership; a pointer
// it hands out stays valid for the cache's life.
class CImageCache
{
public:
    static constexpr int ImageCount = 90;
    // Indexes the foundation and the application object name.
    enum Index {
        OfflineHeadPhoto = 3,
        OnlineHeadPhoto = 8,
        PortraitMask30 = 10,
        PortraitMask40 = 11,
        PortraitMask60 = 12,
        PortraitMask80 = 13,
        PortraitMaskSmall = 14,
        PortraitBorder = 18,
        ProgressBarOff = 54,
        ProgressBarOn = 55,
        MessageBoxIcon = 56,
        PhoneBadge = 65,
        LoginDeleteButton = 66,
    };

    CImageCache();
    ~CImageCache();
    CImageCache(const CImageCache &) = delete;
    CImageCache &operator=(const CImageCache &) = delete;

    // The picture of the index, loaded on first use; null outside 0 to 89. A resource that
    // cannot be read gives an empty image, not null. Any thread.
    QImage *getImage(int index);
    // Whether the pointer is one of the cache's pictures (callers delete only their own).
    bool isCachedImage(const QImage *image) const;
    // Puts the picture read from path into the slot, deleting the one there: only while no one
    // holds the old pointer. Returns whether the file gave a picture.
    bool loadImage(int index, const QString &path);

    // The resource path of an index; empty outside 0 to 89.
    static QString imagePath(int index);

private:
    bool loadLocked(int index, const QString &path);

    std::vector<QImage *> m_images;
    mutable QMutex m_mutex;
};
