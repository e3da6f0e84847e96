#include "history/CKXHistorySelectedWidget.h"

#include "controls/CKxTreelist.h"
#include "foundation/CImageCache.h"
#include "foundation/ClientServices.h"
#include "history/HistoryHeadPhotos.h"
#include "input/EmojiText.h"
#include "mainwindow/CHistoryItemData.h"
#include "mainwindow/CKxHistoryController.h"
#include "mainwindow/HeadPhotos.h"
#include "models/hub/CIMModels.h"
#include "servicenumbers/CZevService.h"
#include "store/CMessageNotificationManager.h"
#include "store/CUserAccount.h"
#include "store/messages/CMessageNotificationItem.h"

#include <QVBoxLayout>

#include <memory>

CKXHistorySelectedWidget::CKXHistorySelectedWidget(QWidget *parent)
    : QWidget(parent)
{
    using KxClient::scaled;
    setFixedHeight(scaled(56));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_pList = new CKxTreelist(this);
    m_pList->setHeadphotoTextMargin(scaled(10));
    layout->addWidget(m_pList);
    m_pController = new CKxHistoryController;
    m_pController->firstStyle().rowHeight = scaled(56);
    m_pController->firstStyle().indentation = scaled(11);
    m_pController->setTreelist(m_pList);
}

CKXHistorySelectedWidget::~CKXHistorySelectedWidget()
{
    m_pController->clearRoot();
    delete m_pController;
}

void CKXHistorySelectedWidget::SetSession(const QString &key)
{
    m_pController->clearRoot();
    if (key.isEmpty())
        return;
    CIMModels *hub = CIMModels::GetInstance();
    CUserAccount *account = hub->getUserAccount();
    CMessageNotificationManager *unread
        = account ? account->getMessageNotificationManager() : nullptr;
    if (!unread)
        return;
    const std::unique_ptr<CMessageNotificationItem> entry(unread->getNewMessage(key, 1, false));
    if (!entry)
        return;
    auto *row = new CHistoryItemData;
    row->id = entry->m_strJID;
    row->name = entry->m_strName.isEmpty()
        ? hub->getDisplayNameByJID(entry->m_strJID, JID_TYPE_UNKNOWN, false, true)
        : entry->m_strName;
    row->sign = parseEmotionText(entry->m_strText, nullptr);
    QMutex *mutex = getHeadPhotoMutex();
    QImage *defaultImage = nullptr;
    QImage photo;
    const CZevService *portal = hub->getZevService();
    switch (entry->m_nJIDType) {
    case JID_TYPE_GROUP:
        getGroupHeadPhoto(mutex, entry->m_strJID, 7, QString(), false, defaultImage, photo);
        break;
    case JID_TYPE_DISCUSSION:
        getGroupHeadPhoto(mutex, entry->m_strJID, 8, QString(), false, defaultImage, photo);
        break;
    case JID_TYPE_USER:
        personHeadPhoto(entry->m_strJID, 0, defaultImage, photo);
        break;
    default:
        if (portal && portal->isValidService(JID_TYPE(entry->m_nJIDType))) {
            const CServiceItem *service = portal->getServiceItem(JID_TYPE(entry->m_nJIDType));
            defaultImage = KxClient::imageCache()->getImage(39 + (service ? service->kind : 0));
        } else {
            defaultImage = KxClient::imageCache()->getImage(6);
        }
        break;
    }
    row->photo = defaultImage;
    row->image = photo;
    m_pController->addItem(row, -1);
}
