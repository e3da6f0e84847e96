/*
 * Looks up a person's vCard and passes its photo path, or an empty one without a model or card, to
 * the shared head photo loader.
 */
#include "history/HistoryHeadPhotos.h"

#include "directory/org/CIMVCardModel.h"
#include "mainwindow/HeadPhotos.h"
#include "models/hub/CIMModels.h"

#include <memory>

void personHeadPhoto(const QString &jid, int kind, QImage *&defaultImage, QImage &photo)
{
    CIMVCardModel *cards = CIMModels::GetInstance()->getVCardModel();
    const std::unique_ptr<CIMVCardParam> card(
        cards ? cards->getUserVCardInfo(jid, false) : nullptr);
    getUserHeadPhoto(getHeadPhotoMutex(), jid, kind, card ? card->photo() : QString(), false,
        defaultImage, photo);
}
