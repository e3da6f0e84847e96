#include "controls/CKXAnimateTextEdit.h"

#include "controls/KxControlsTime.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QFile>
#include <QMovie>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>

namespace {

const QLatin1String kQrcScheme("qrc:");

bool isQrcName(const QString &name)
{
    return name.startsWith(kQrcScheme);
}

// The file a resource name stands for: a "file:" URL by its local path, a "qrc:" name by its
// resource path, anything else as it is (percent-encoding undone).
QString fileOfName(const QString &name)
{
    if (name.startsWith(QLatin1String("file:"), Qt::CaseInsensitive))
        return QUrl(name).toLocalFile();
    return QUrl::fromPercentEncoding((isQrcName(name) ? name.mid(3) : name).toUtf8());
}

// Calls f(position, image name) for every image character of the block whose position lies in
// [from, to).
template <class F> void forEachImage(const QTextBlock &block, int from, int to, F &&f)
{
    for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (!fragment.isValid() || !fragment.charFormat().isImageFormat())
            continue;
        const QString name = fragment.charFormat().toImageFormat().name();
        // Two equal pictures side by side share one fragment.
        const int begin = qMax(fragment.position(), from);
        const int end = qMin(fragment.position() + fragment.length(), to);
        for (int position = begin; position < end; ++position)
            f(position, name);
    }
}

} // namespace

CKXAnimateTextEdit::CKXAnimateTextEdit(QWidget *parent)
    : QTextBrowser(parent)
{
    m_pUpdateTimer = KxControls::timeSource()->createSingleShotTimer(this);
    connect(m_pUpdateTimer, &CKxSingleShotTimer::timeout, this,
        &CKXAnimateTextEdit::onUpdateDocumentAnimation);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this,
        &CKXAnimateTextEdit::onVerticalScrollBarChanged);
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this,
        &CKXAnimateTextEdit::onVerticalScrollBarChanged);
    connect(document(), &QTextDocument::contentsChange, this,
        &CKXAnimateTextEdit::onDocumentContentsChanged);
    setStyleSheet(QStringLiteral("QTextBrowser {background: rgba(255, 255, 255, 255);}"));
}

CKXAnimateTextEdit::~CKXAnimateTextEdit()
{
    // The movies, the document and the scroll bar die after this part of the view: none of them
    // may reach its slots on the way.
    for (QMovie *movie : m_movieUrls.keys())
        disconnect(movie, nullptr, this, nullptr);
    disconnect(document(), nullptr, this, nullptr);
    disconnect(verticalScrollBar(), nullptr, this, nullptr);
}

bool CKXAnimateTextEdit::CheckIfGifFile(const QString &path)
{
    if (isQrcName(path))
        return path.lastIndexOf(QLatin1String(".gif")) > 0;
    const QString name = fileOfName(path);
    if (name.isEmpty())
        return false;
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    if (file.size() <= 9)
        return false;
    return file.read(3) == "GIF";
}

QVariant CKXAnimateTextEdit::loadResource(int type, const QUrl &name)
{
    if (type == QTextDocument::ImageResource)
        startMovieFor(name);
    return QTextBrowser::loadResource(type, name);
}

QMovie *CKXAnimateTextEdit::startMovieFor(const QUrl &name)
{
    if (QMovie *movie = m_urlMovies.value(name))
        return movie;
    const QString text = name.toString();
    if (!CheckIfGifFile(text))
        return nullptr;
    // "qrc:/x.gif" is the resource file ":/x.gif"; the document keeps the whole name.
    auto *movie = new QMovie(fileOfName(text), QByteArray(), this);
    registerMovie(movie, name);
    return movie;
}

QPixmap CKXAnimateTextEdit::addAnimation(const QUrl &url, const QVariant &resource)
{
    if (QMovie *movie = m_urlMovies.value(url))
        return movie->currentPixmap();
    QMovie *movie = nullptr;
    switch (resource.userType()) {
    case QMetaType::QString:
        movie = new QMovie(resource.toString(), QByteArray(), this);
        break;
    case QMetaType::QByteArray: {
        auto *buffer = new QBuffer;
        buffer->setData(resource.toByteArray());
        buffer->open(QIODevice::ReadOnly);
        movie = new QMovie(buffer, QByteArray(), this);
        buffer->setParent(movie);
        break;
    }
    default:
        return QPixmap();
    }
    registerMovie(movie, url);
    return movie->currentPixmap();
}

void CKXAnimateTextEdit::registerMovie(QMovie *movie, const QUrl &name)
{
    m_movieUrls.insert(movie, name);
    m_movieObjects.insert(movie, movie);
    m_urlMovies.insert(name, movie);
    m_moviePositions.insert(movie, findUrlPositions(name));
    connect(movie, &QMovie::frameChanged, this, &CKXAnimateTextEdit::onAnimationFrameChanged);
    connect(movie, &QObject::destroyed, this, &CKXAnimateTextEdit::onMovieDestroyed);
    movie->start();
    movie->setPaused(false);
}

QList<int> CKXAnimateTextEdit::findUrlPositions(const QUrl &url) const
{
    QList<int> positions;
    const QTextDocument *doc = document();
    const int end = doc->characterCount();
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next())
        forEachImage(block, 0, end, [&](int position, const QString &name) {
            if (QUrl(name) == url)
                positions.append(position);
        });
    return positions;
}

QPair<int, int> CKXAnimateTextEdit::visiblePositionBoundary() const
{
    if (m_bBoundaryDirty) {
        const int v = verticalScrollBar()->value();
        QAbstractTextDocumentLayout *layout = document()->documentLayout();
        m_nFirstVisible = layout->hitTest(QPointF(0, v), Qt::FuzzyHit);
        m_nLastVisible
            = layout->hitTest(QPointF(viewport()->width(), viewport()->height() + v), Qt::FuzzyHit);
        m_bBoundaryDirty = false;
    }
    return qMakePair(m_nFirstVisible, m_nLastVisible);
}

void CKXAnimateTextEdit::showEvent(QShowEvent *event)
{
    m_pUpdateTimer->start(0);
    QTextBrowser::showEvent(event);
}

void CKXAnimateTextEdit::resizeEvent(QResizeEvent *event)
{
    QTextBrowser::resizeEvent(event);
    // A new size lays the text out anew while the scroll range may stay as it was: the visible
    // span is found again at the next refresh.
    m_bBoundaryDirty = true;
    emit visiblePositionBoundaryChanged();
}

void CKXAnimateTextEdit::onAnimationFrameChanged()
{
    auto *movie = qobject_cast<QMovie *>(sender());
    if (!movie)
        return;
    m_changedMovies.insert(movie);
    // The refresh applies the shortest time between refreshes itself.
    m_pUpdateTimer->start(0);
}

void CKXAnimateTextEdit::onUpdateDocumentAnimation()
{
    if (!isVisible())
        return;
    IKxControlsTime *time = KxControls::timeSource();
    const qint64 elapsed
        = m_lastUpdate.isValid() ? qAbs(m_lastUpdate.msecsTo(time->now())) : kMinRefreshMs;
    if (elapsed < kMinRefreshMs) {
        m_pUpdateTimer->start(int(kMinRefreshMs - elapsed + 1));
        return;
    }

    const QPair<int, int> visible = visiblePositionBoundary();
    // The changed pictures in view, and the span of the document they lie in.
    QList<QMovie *> movies;
    int first = -1;
    int last = -1;
    for (QMovie *movie : qAsConst(m_changedMovies)) {
        const auto found = m_moviePositions.constFind(movie);
        if (found == m_moviePositions.constEnd())
            continue;
        bool shown = false;
        for (const int position : found.value()) {
            if (position < visible.first || position > visible.second)
                continue;
            shown = true;
            first = first < 0 ? position : qMin(first, position);
            last = qMax(last, position);
        }
        if (shown)
            movies.append(movie);
    }
    if (!movies.isEmpty()) {
        QTextDocument *doc = document();
        for (QMovie *movie : qAsConst(movies)) {
            const QUrl name = m_movieUrls.value(movie);
            doc->addResource(QTextDocument::ImageResource, name, movie->currentPixmap());
            emit resourceUpdated(name);
        }
        // Laid out again, not edited: the undo history and the positions stay as they are. The
        // blocks from the first changed picture to the last are laid out in one pass, as one
        // edit block of re-inserted pictures would have them; a pass of its own for each block
        // would move all the blocks below it every time.
        const bool blocked = doc->blockSignals(true);
        doc->markContentsDirty(first, last - first + 1);
        doc->blockSignals(blocked);
    }
    m_changedMovies.clear();
    m_lastUpdate = time->now();
}

void CKXAnimateTextEdit::onVerticalScrollBarChanged()
{
    m_bBoundaryDirty = true;
    emit visiblePositionBoundaryChanged();
}

void CKXAnimateTextEdit::onMovieDestroyed(QObject *AObject)
{
    // The object is past its QMovie part: it is looked up as what it still is.
    if (QMovie *movie = m_movieObjects.take(AObject))
        forgetMovie(movie);
}

void CKXAnimateTextEdit::forgetMovie(QMovie *movie)
{
    m_changedMovies.remove(movie);
    const QUrl name = m_movieUrls.take(movie);
    for (auto it = m_urlMovies.begin(); it != m_urlMovies.end();)
        it = it.value() == movie ? m_urlMovies.erase(it) : std::next(it);
    m_moviePositions.remove(movie);
    document()->addResource(QTextDocument::ImageResource, name, QVariant());
}

void CKXAnimateTextEdit::onDocumentContentsChanged(int APosition, int ARemoved, int AAdded)
{
    const int shift = AAdded - ARemoved;
    for (auto it = m_moviePositions.begin(); it != m_moviePositions.end(); ++it) {
        QList<int> &positions = it.value();
        for (auto p = positions.begin(); p != positions.end();) {
            if (*p < APosition) {
                ++p;
            } else if (*p < APosition + ARemoved) {
                p = positions.erase(p);
            } else {
                *p += shift;
                ++p;
            }
        }
    }

    if (AAdded > 0) {
        const int end = APosition + AAdded;
        for (QTextBlock block = document()->findBlock(APosition);
             block.isValid() && block.position() < end; block = block.next())
            forEachImage(block, APosition, end, [this](int position, const QString &name) {
                // The document keeps the first frame of a picture it has loaded once, so a
                // picture inserted after its movie went gets its movie here.
                QMovie *movie = startMovieFor(QUrl(name));
                if (!movie)
                    return;
                QList<int> &positions = m_moviePositions[movie];
                if (!positions.contains(position))
                    positions.append(position);
            });
    }

    if (ARemoved > 0) {
        QList<QMovie *> unused;
        for (auto it = m_moviePositions.constBegin(); it != m_moviePositions.constEnd(); ++it)
            if (it.value().isEmpty())
                unused.append(it.key());
        // Forgotten at once: the same picture inserted before the movie is gone gets a new one.
        for (QMovie *movie : qAsConst(unused)) {
            disconnect(movie, nullptr, this, nullptr);
            m_movieObjects.remove(movie);
            forgetMovie(movie);
            movie->deleteLater();
        }
    }

    if (!m_bBoundaryDirty && m_nLastVisible >= APosition) {
        m_bBoundaryDirty = true;
        emit visiblePositionBoundaryChanged();
    }
}
