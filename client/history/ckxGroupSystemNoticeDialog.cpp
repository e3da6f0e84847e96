/*
 * Shows the stored team notices as a list in a resizable dialog. The constructor wires view, model
 * and delegate, then does the first load; each new notice triggers the same full reload from the
 * message store, which replaces the model's content.
 */
#include "history/ckxGroupSystemNoticeDialog.h"

#include "foundation/ClientServices.h"
#include "foundation/Localizer.h"
#include "history/CKxGroupSystemNoticeModel.h"
#include "history/CKxGroupSystemNoticeView.h"
#include "history/HistoryLog.h"
#include "models/hub/CIMModels.h"
#include "store/CMessageHistoryItems.h"
#include "store/CMessageHistoryManager.h"
#include "store/CUserAccount.h"
#include "store/messages/CMessageItem.h"

#include <QVBoxLayout>

ckxGroupSystemNoticeDialog::ckxGroupSystemNoticeDialog(QWidget *parent)
    : CKxGeneralDialog(
        KX_SYSTEM_BUTTON_CLOSE | KX_SYSTEM_BUTTON_MAXIMIZE | KX_SYSTEM_BUTTON_MINIMIZE, parent,
        KxClient::scaled(480), KxClient::scaled(480), QString(), true, KxClient::scaled(35),
        KxClient::scaled(66), 0, true)
{
    // Closing deletes the dialog, so it must be created with new, and pointers to it end with the
    // close.
    setAttribute(Qt::WA_DeleteOnClose);
    auto *layout = new QVBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_pView = new CKxGroupSystemNoticeView(this);
    m_pView->setStyleSheet(
        QStringLiteral("QListView{ border:None;background:rgba(244,244,244,255);}"));
    m_pView->setResizeMode(QListView::Adjust);
    m_pView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_pModel = new CKxGroupSystemNoticeModel(this);
    m_pDelegate = new CKxGroupSystemNoticeDelegate(this);
    m_pView->setModel(m_pModel);
    m_pView->setItemDelegate(m_pDelegate);
    layout->addWidget(m_pView);
    SetContentLayout(layout, true, true);
    // Needs the model created above.
    ReloadNotices();
    RetranslateUi();
}

ckxGroupSystemNoticeDialog::~ckxGroupSystemNoticeDialog() = default;

// The message passed in is not used; the list is read again from the store.
void ckxGroupSystemNoticeDialog::OnNewGroupNotice(CMessageItem *)
{
    ReloadNotices();
}

void ckxGroupSystemNoticeDialog::ReloadNotices()
{
    CMessageHistoryItems page;
    CUserAccount *account = CIMModels::GetInstance()->getUserAccount();
    // Only a failed read returns early. Without an account the page stays empty and the reload
    // clears the list.
    if (account && !account->getMessageHistoryManager()->getGroupNoticeItems(page)) {
        // A read error is not "no notices": the cards shown stay.
        qCWarning(lcKxHistory, "the stored team notices could not be read");
        return;
    }
    // The page's items are freed right after this call, so the model must take what it needs from
    // them during it.
    m_pModel->reload(page.m_listItems);
    qDeleteAll(page.m_listItems);
}

// Sets both the dialog's own title and the window title, so the two stay the same.
void ckxGroupSystemNoticeDialog::RetranslateUi()
{
    const QString title
        = Localizer::GetInstance()->Translate(QStringLiteral("IDS_JID_GROUPNOTIFY"));
    SetTitle(title);
    setWindowTitle(title);
}
