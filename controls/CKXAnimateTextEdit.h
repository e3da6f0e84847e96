#pragma once

#include "controls/KxControlsGlobal.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QPair>
#include <QSet>
#include <QTextBrowser>
#include <QUrl>

class CKxSingleShotTimer;
class QMovie;

// A text browser that animates the GIF pictures of its document. Every GIF resource gets one
// QMovie; while the view is visible, the frames of the movies whose pictures lie in the visible
// part of the document are put back into the document, at most once per 67 ms. The chat input
// and the text message view derive from it.
class KXCONTROLS_EXPORT CKXAnimateTextEdit : public QTextBrowser
{
    Q_OBJECT
public:
    explicit CKXAnimateTextEdit(QWidget *parent = nullptr);
    ~CKXAnimateTextEdit() override;

    // Whether a resource name is a GIF picture: a "qrc:" name by its ".gif", a file (a path or
    // a "file:" URL) by its first bytes (a file of 9 bytes or less is none). The name may be
    // percent-encoded.
    static bool CheckIfGifFile(const QString &path);

    // The shortest time between two refreshes of the pictures.
    static constexpr int kMinRefreshMs = 67;

signals:
    void visiblePositionBoundaryChanged();
    // For derived views; this one never emits it.
    void resourceLoaded(const QUrl &AName);
    // A movie's current frame was put into the document under this name.
    void resourceUpdated(const QUrl &AName);

protected:
    QVariant loadResource(int type, const QUrl &name) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

    // The current frame of the URL's movie; a string resource names the file to make it from,
    // bytes are the picture itself. Any other resource gives an empty pixmap and no movie.
    QPixmap addAnimation(const QUrl &url, const QVariant &resource);
    // The positions of the document's image characters whose image is url, in order.
    QList<int> findUrlPositions(const QUrl &url) const;
    // The document positions at the viewport's top-left and bottom-right corners.
    QPair<int, int> visiblePositionBoundary() const;

protected slots:
    void onAnimationFrameChanged();
    void onUpdateDocumentAnimation();
    void onVerticalScrollBarChanged();
    void onMovieDestroyed(QObject *AObject);
    void onDocumentContentsChanged(int APosition, int ARemoved, int AAdded);

protected:
    CKxSingleShotTimer *m_pUpdateTimer = nullptr;
    QDateTime m_lastUpdate;
    mutable bool m_bBoundaryDirty = true;
    mutable int m_nFirstVisible = 0;
    mutable int m_nLastVisible = 0;
    QSet<QMovie *> m_changedMovies;
    QHash<QMovie *, QUrl> m_movieUrls;
    QHash<QUrl, QMovie *> m_urlMovies;
    QHash<QMovie *, QList<int>> m_moviePositions;

private:
    // The movie of a resource name, made and started first for a GIF picture; null for others.
    QMovie *startMovieFor(const QUrl &name);
    // Enters a new movie under its document name and starts it.
    void registerMovie(QMovie *movie, const QUrl &name);
    // Takes a movie out of the bookkeeping but for m_movieObjects; the document asks for its
    // picture again.
    void forgetMovie(QMovie *movie);

    // The movies by their QObject, for their destroyed signal.
    QHash<const QObject *, QMovie *> m_movieObjects;
};
