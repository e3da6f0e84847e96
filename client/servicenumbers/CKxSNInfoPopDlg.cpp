/*
 * Builds a bubble in the tool-tip window style with a picture, a wrapped summary and a history
 * button stacked in one column. SetInfo fills the picture and the summary from a record. A press
 * of the button passes through SLOT_ViewHistoryClicked and leaves as the ViewHistoryClicked
 * signal, so what opens is up to whoever is connected to it.
 */
#include "servicenumbers/CKxSNInfoPopDlg.h"

#include "foundation/CImageCache.h"
#include "foundation/CSkinStyle.h"
#include "foundation/CUIPushButton.h"
#include "foundation/ClientServices.h"
#include "foundation/Localizer.h"
#include "models/hub/CIMModels.h"
#include "servicenumbers/CIMSNModel.h"
#include "servicenumbers/CSNRecords.h"

#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

#include <memory>

using KxClient::scaled;

CKxSNInfoPopDlg::CKxSNInfoPopDlg(QWidget *parent)
    : CKXBubblePopup(parent)
{
    setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint);
    SetBackColorGround(QStringLiteral("rgba(255,255,255,255)"), 4);
    auto *layout = new QVBoxLayout;
    layout->setContentsMargins(0, scaled(40), 0, 0);
    layout->setSpacing(0);
    m_pPicture = new QLabel(this);
    layout->addWidget(m_pPicture, 0, Qt::AlignHCenter);
    layout->addSpacing(scaled(10));
    m_pSummary = new QLabel(this);
    m_pSummary->setStyleSheet(
        QStringLiteral("QLabel { background-color: rgba(0,0,0,0); color:rgb(102,102,102);  "
                       "font-size:%1px;  font-family:%2;}")
            .arg(scaled(13))
            .arg(CSkinStyle::getFontName()));
    m_pSummary->setWordWrap(true);
    m_pSummary->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_pSummary, 0, Qt::AlignHCenter);
    layout->addSpacing(scaled(40));
    m_pHistoryButton = new CUIPushButton(this, 0, scaled(14));
    m_pHistoryButton->setFixedSize(scaled(190), scaled(30));
    m_pHistoryButton->setText(
        Localizer::GetInstance()->Translate(QStringLiteral("IDS_DIALOG_NUMBER_HISTORY_MESSAGE")));
    layout->addWidget(m_pHistoryButton, 0, Qt::AlignHCenter);
    layout->addStretch();
    GetContentLayout()->addLayout(layout);
    connect(m_pHistoryButton, &CKxPushButton::buttonPressEvent, this,
        &CKxSNInfoPopDlg::SLOT_ViewHistoryClicked);
}

CKxSNInfoPopDlg::~CKxSNInfoPopDlg() = default;

void CKxSNInfoPopDlg::SetInfo(CSNListItemInfo *info)
{
    m_pInfo = info;
    if (!info)
        return;
    // Without the models or the service-number model the path is empty, which gives a null image
    // of width 0. That case, a missing file and an unreadable one all end at the built-in picture
    // below.
    CIMModels *models = CIMModels::instanceIfCreated();
    CIMSNModel *sn = models ? models->getSNModel() : nullptr;
    QImage picture(sn ? sn->getIconPath(info->getSid()) : QString());
    if (picture.width() < 1) {
        if (QImage *builtIn = KxClient::imageCache()->getImage(38))
            picture = *builtIn;
    }
    // The composed image belongs to this method, hence the unique_ptr. The label gets a pixmap
    // made from it, and a null result gives an empty pixmap, so the picture of an earlier record
    // does not stay.
    const std::unique_ptr<QImage> round(
        KxClient::composeHeadImage(picture, QSize(scaled(84), scaled(84)), true, false));
    m_pPicture->setPixmap(round ? QPixmap::fromImage(*round) : QPixmap());
    m_pSummary->setText(QString::fromStdString(info->getSummary()));
}

void CKxSNInfoPopDlg::SLOT_ViewHistoryClicked()
{
    emit ViewHistoryClicked();
}
