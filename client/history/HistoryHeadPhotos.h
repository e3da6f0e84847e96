#pragma once

#include <QImage>
#include <QString>

// A person's head photo for a history row of the list item kind: the vCard's photo (no vCard:
// none) through the shared loader. GUI thread (it reads the vCard model).
void personHeadPhoto(const QString &jid, int kind, QImage *&defaultImage, QImage &photo);
