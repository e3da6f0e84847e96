/*
 * Swaps the label's content between a movie and a still picture: entering starts the movie,
 * leaving stops it and puts the picture back, both before the base class emits its own signal.
 */
#include "controls/CKXEmotionLabel.h"

#include <QMovie>
#include <QPixmap>

CKXEmotionLabel::CKXEmotionLabel(int width, int height, QWidget *parent)
    : CKXClickLabel(parent)
{
    setFixedSize(width, height);
}

CKXEmotionLabel::~CKXEmotionLabel()
{
    delete m_pMovie;
    delete m_pPixmap;
}

void CKXEmotionLabel::SetMovie(QMovie *movie)
{
    // Setting the held movie again must not delete it, or the member would point at freed memory.
    if (movie == m_pMovie)
        return;
    delete m_pMovie;
    m_pMovie = movie;
}

void CKXEmotionLabel::SetPixmap(QPixmap *pixmap)
{
    if (pixmap != m_pPixmap) {
        delete m_pPixmap;
        m_pPixmap = pixmap;
    }
    if (m_pPixmap)
        setPixmap(*m_pPixmap);
}

void CKXEmotionLabel::start()
{
    if (!m_pMovie)
        return;
    setMovie(m_pMovie);
    m_pMovie->start();
}

void CKXEmotionLabel::stop()
{
    if (!m_pMovie)
        return;
    m_pMovie->stop();
    if (m_pPixmap)
        setPixmap(*m_pPixmap);
}

void CKXEmotionLabel::enterEvent(QEvent *event)
{
    start();
    CKXClickLabel::enterEvent(event);
}

void CKXEmotionLabel::leaveEvent(QEvent *event)
{
    stop();
    CKXClickLabel::leaveEvent(event);
}
