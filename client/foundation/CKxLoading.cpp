/*
 * Plays an animated picture in a label; setMovie takes no ownership and the movie has no parent,
 * so the destructor deletes it.
 */
#include "foundation/CKxLoading.h"

#include "foundation/ClientGlobals.h"

#include <QMovie>

CKxLoading::CKxLoading(QWidget *parent)
    : QLabel(parent)
{
    m_pMovie = new QMovie(KxClient::skinPath(
        QStringLiteral(":/Organization"), QStringLiteral("/organization/waiting.gif")));
    setMovie(m_pMovie);
}

CKxLoading::~CKxLoading()
{
    delete m_pMovie;
    m_pMovie = nullptr;
}

void CKxLoading::start()
{
    m_pMovie->start();
}

void CKxLoading::stop()
{
    m_pMovie->stop();
}
