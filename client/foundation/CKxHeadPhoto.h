#pragma once

#include "controls/CKxPushButton.h"

#include <QImage>
#include <QString>

// A head-photo button: the photo drawn into the button (1 pixel inside its edge), a border
// picture over it and an optional badge at its bottom-right corner. Pictures of the image cache
// stay the cache's; every other picture it holds is the button's.
class CKxHeadPhoto : public CKxPushButton
{
    Q_OBJECT
public:
    explicit CKxHeadPhoto(QWidget *parent = nullptr);
    ~CKxHeadPhoto() override;

    // The photo of a file, masked round at width x height (grey: offline), under the overlay.
    // A missing file shows the default photo (grey or not); its overlay is then the given one,
    // or, for none given, the cache's overlay shown before. The button takes an overlay that is
    // not the cache's.
    void SetHeadPhoto(const QString &path, int width, int height, QImage *overlay, bool grey);
    // Loads the photo again from its file when the value changes.
    void SetGrey(bool grey);
    void SetBadgeVisible(bool visible);
    // Takes both pictures (those not of the cache become the button's).
    void SetImages(QImage *photo, QImage *overlay);

    bool isGrey() const { return m_bGrey; }
    bool isBadgeVisible() const { return m_bBadgeVisible; }
    QString photoPath() const { return m_strPhotoPath; }
    const QImage *photo() const { return m_pPhoto; }
    const QImage *overlay() const { return m_pOverlay; }
    const QImage *badge() const { return m_pBadge; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void release(QImage *&image, const QImage *keep = nullptr);

    bool m_bBadgeVisible = false;
    QImage *m_pPhoto = nullptr;
    QImage *m_pOverlay = nullptr;
    QImage *m_pBadge = nullptr;
    bool m_bGrey = false;
    QString m_strPhotoPath;
    int32_t m_nPhotoWidth = -1;
    int32_t m_nPhotoHeight = -1;
};
