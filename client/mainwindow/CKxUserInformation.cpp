#include "mainwindow/CKxUserInformation.h"

#include "controls/CKxPushButton.h"
#include "directory/org/CIMVCardModel.h"
#include "foundation/CImageCache.h"
#include "foundation/CKxHeadPhoto.h"
#include "foundation/CKxLoading.h"
#include "foundation/CKxTextEdit.h"
#include "foundation/CSkinStyle.h"
#include "foundation/ClientGlobals.h"
#include "foundation/ClientServices.h"
#include "foundation/Localizer.h"
#include "mainwindow/HeadPhotos.h"
#include "mainwindow/IMainWindowOps.h"
#include "mainwindow/TreeListHelpers.h"
#include "models/hub/CIMModels.h"
#include "platform/KxPlatform.h"
#include "runtime/CIMEvent.h"
#include "runtime/IMEventType.h"
#include "shell/CAppInstance.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QTextDocument>
#include <QVBoxLayout>

#include <memory>

using KxClient::scaled;

namespace {

QString editStyle(const char *color)
{
    return QStringLiteral("QTextEdit { background-color : rgba(0,0,0,0); color : %1; "
                          "font-size:%2px; font-family:%3;}")
        .arg(QString::fromLatin1(color), QString::number(KxClient::skinStyle()->getFontSize()),
            CSkinStyle::getFontName());
}

QLabel *picture(QWidget *parent, const QString &file)
{
    auto *label = new QLabel(parent);
    label->setFixedSize(scaled(16), scaled(16));
    label->setScaledContents(true);
    label->setPixmap(QPixmap(KxClient::skinPath(QStringLiteral(":/ChatDialog"), file)));
    return label;
}

} // namespace

CKxUserInformation::CKxUserInformation(QWidget *parent)
    : CKXBubblePopup(parent)
{
    build();
    if (IMainWindowOps *main = IMainWindowOps::installed())
        if (QWidget *window = main->mainWindowWidget())
            installEventFilterRecursively(window, this);
    retranslate();
    subscribeEvent(IMEVENT_VCARD);
    formatTextFields();
}

CKxUserInformation::~CKxUserInformation() = default;

void CKxUserInformation::build()
{
    setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint);
    SetBackGround(KxClient::skinPath(
                      QStringLiteral(":/BaseDialog"), QStringLiteral("/BaseDialog/userinfo.png")),
        QStringLiteral("rgba(255,255,255,0)"), 4);
    setFixedSize(scaled(348), scaled(163));

    QVBoxLayout *content = GetContentLayout();
    content->setContentsMargins(scaled(10), scaled(10), scaled(10), scaled(8));
    auto *main = new QVBoxLayout;
    main->setContentsMargins(scaled(2), 0, scaled(2), 0);
    main->setSpacing(0);
    content->addLayout(main);

    m_pTopRow = new QHBoxLayout;
    m_pTopRow->setContentsMargins(0, 0, 0, 0);
    m_pTopRow->setSpacing(0);
    m_pHeadPhoto = new CKxHeadPhoto(this);
    m_pHeadPhoto->setFixedSize(scaled(60), scaled(60));
    m_pTopRow->addWidget(m_pHeadPhoto, 0, Qt::AlignTop);
    m_pTopRow->addSpacing(scaled(3));

    m_pInfoFrame = new QFrame(this);
    m_pInfoFrame->setContentsMargins(0, scaled(-2), 0, 0);
    auto *info = new QVBoxLayout(m_pInfoFrame);
    info->setSpacing(0);
    info->setContentsMargins(0, 0, scaled(20), 0);
    m_pNameEdit = new CKxTextEdit(m_pInfoFrame);
    m_pNameEdit->setStyleSheet(editStyle("rgb(0,0,255)"));
    info->addWidget(m_pNameEdit);
    info->addSpacing(scaled(-2));
    m_pNoteEdit = new CKxTextEdit(m_pInfoFrame);
    m_pNoteEdit->setStyleSheet(editStyle("rgb(0,0,0)"));
    info->addWidget(m_pNoteEdit, 0, Qt::AlignLeft | Qt::AlignTop);
    info->addSpacing(scaled(5));
    auto *mailRow = new QHBoxLayout;
    mailRow->setContentsMargins(0, 0, 0, 0);
    mailRow->setSpacing(0);
    m_pMailButton = new CKxPushButton(m_pInfoFrame);
    m_pMailButton->setFixedSize(scaled(16), scaled(12));
    m_pMailButton->SetButtonImage(VL_BTN_NORMAL,
        KxClient::skinPath(
            QStringLiteral(":/ChatDialog"), QStringLiteral("/ChatDialog/InformationEmail.png")));
    m_pMailButton->SetButtonImage(VL_BTN_HOVER,
        KxClient::skinPath(QStringLiteral(":/ChatDialog"),
            QStringLiteral("/ChatDialog/InformationEmail_over.png")));
    m_pMailButton->SetButtonBGColor(VL_BTN_NORMAL, QStringLiteral("rgba(0,0,0,0)"), 0);
    m_pMailButton->SetButtonBorderColor(VL_BTN_NORMAL, QStringLiteral("rgba(0,0,0,0)"), 0);
    m_pMailButton->SetStyleToControl();
    connect(m_pMailButton, &QAbstractButton::clicked, this, &CKxUserInformation::slot_emailButton);
    mailRow->addWidget(m_pMailButton);
    mailRow->addSpacing(scaled(2));
    m_pMailEdit = new CKxTextEdit(m_pInfoFrame);
    m_pMailEdit->setStyleSheet(editStyle("rgb(0,0,0)"));
    mailRow->addWidget(m_pMailEdit);
    mailRow->addStretch();
    info->addLayout(mailRow);
    auto *phoneRow = new QHBoxLayout;
    phoneRow->setContentsMargins(0, 0, 0, 0);
    phoneRow->setSpacing(0);
    phoneRow->addWidget(picture(m_pInfoFrame, QStringLiteral("/ChatDialog/InformationCell.png")));
    m_pMobileEdit = new CKxTextEdit(m_pInfoFrame);
    m_pMobileEdit->setStyleSheet(editStyle("rgb(100,100,100)"));
    phoneRow->addWidget(m_pMobileEdit);
    phoneRow->addStretch();
    phoneRow->addWidget(picture(m_pInfoFrame, QStringLiteral("/ChatDialog/InformationPhone.png")));
    m_pPhoneEdit = new CKxTextEdit(m_pInfoFrame);
    m_pPhoneEdit->setStyleSheet(editStyle("rgb(100,100,100)"));
    phoneRow->addWidget(m_pPhoneEdit);
    info->addLayout(phoneRow);
    m_pTopRow->addWidget(m_pInfoFrame);
    main->addLayout(m_pTopRow);

    main->addSpacing(5);
    auto *separator = new QLabel(this);
    separator->setStyleSheet(QStringLiteral("QLabel { background-color: rgba(120,120,120,100);}"));
    separator->setFixedSize(scaled(310), scaled(1));
    main->addWidget(separator);
    main->addSpacing(5);
    auto *departmentRow = new QHBoxLayout;
    departmentRow->setContentsMargins(0, 0, 0, 0);
    departmentRow->setSpacing(0);
    m_pDepartmentLabel = new CKxTextEdit(this);
    m_pDepartmentLabel->setStyleSheet(editStyle("rgb(0,0,0)"));
    m_pDepartmentLabel->setFixedWidth(scaled(40));
    departmentRow->addWidget(m_pDepartmentLabel, 0, Qt::AlignLeft | Qt::AlignTop);
    m_pDepartmentEdit = new CKxTextEdit(this);
    m_pDepartmentEdit->setStyleSheet(editStyle("rgb(0,0,0)"));
    departmentRow->addWidget(m_pDepartmentEdit);
    departmentRow->addStretch();
    main->addLayout(departmentRow);

    m_pLoadingPanel = new QWidget(this);
    auto *loading = new QHBoxLayout(m_pLoadingPanel);
    loading->setContentsMargins(0, 0, 0, 0);
    loading->setSpacing(6);
    loading->addStretch();
    m_pLoading = new CKxLoading(m_pLoadingPanel);
    m_pLoading->start();
    loading->addWidget(m_pLoading);
    m_pLoadingLabel = new QLabel(m_pLoadingPanel);
    QFont font(CSkinStyle::getFontName());
    font.setPixelSize(14);
    m_pLoadingLabel->setFont(font);
    loading->addWidget(m_pLoadingLabel);
    loading->addStretch();
    m_pLoadingPanel->hide();
    showDefaultPhoto();
}

void CKxUserInformation::retranslate()
{
    Localizer *texts = Localizer::GetInstance();
    m_pDepartmentLabel->setPlainText(
        QStringLiteral("%1: ").arg(texts->Translate(QStringLiteral("IDS_DEPARTMENT"))));
    m_pLoadingLabel->setText(texts->Translate(QStringLiteral("IDS_ORGANIZATION_LOADING_TEXT")));
    m_pMailButton->setToolTip(texts->Translate(QStringLiteral("IDS_SEND_EMAIL")));
}

void CKxUserInformation::formatTextFields()
{
    for (CKxTextEdit *edit : findChildren<CKxTextEdit *>()) {
        edit->setContentsMargins(0, 0, 0, 0);
        edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        edit->setReadOnly(true);
        edit->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        edit->setFrameShape(QFrame::NoFrame);
        edit->document()->setDocumentMargin(0);
        edit->document()->setIndentWidth(0);
        edit->setWordWrapMode(QTextOption::WrapAnywhere);
        if (edit == m_pNoteEdit || edit == m_pDepartmentLabel || edit == m_pDepartmentEdit)
            edit->setFixedHeight(scaled(35));
        else
            edit->setFixedHeight(scaled(18));
    }
    m_pNoteEdit->setFixedWidth(scaled(225));
    m_pDepartmentEdit->setFixedWidth(scaled(280));
}

void CKxUserInformation::showDefaultPhoto()
{
    CImageCache *cache = KxClient::imageCache();
    m_pHeadPhoto->SetImages(cache->getImage(CImageCache::OfflineHeadPhoto),
        cache->getImage(CImageCache::PortraitBorder));
}

void CKxUserInformation::showInfoFrame(bool info)
{
    QWidget *shown = info ? static_cast<QWidget *>(m_pInfoFrame) : m_pLoadingPanel;
    QWidget *hidden = info ? m_pLoadingPanel : static_cast<QWidget *>(m_pInfoFrame);
    if (m_pTopRow->indexOf(shown) < 0) {
        const int at = m_pTopRow->indexOf(hidden);
        m_pTopRow->removeWidget(hidden);
        m_pTopRow->insertWidget(at < 0 ? m_pTopRow->count() : at, shown);
    }
    hidden->hide();
    shown->show();
    m_pDepartmentEdit->setVisible(info);
}

void CKxUserInformation::setUser(const QString &uid, bool force)
{
    if (uid == m_strUid && !force)
        return;
    m_strUid = uid;
    ++m_nCardReads;
    CIMVCardModel *cards = CIMModels::GetInstance()->getVCardModel();
    std::unique_ptr<CIMVCardParam> card(cards ? cards->getUserVCardInfo(uid, false) : nullptr);
    if (card) {
        m_pNoteEdit->clear();
        showInfoFrame(true);
        if (card->photo().isEmpty()) {
            showDefaultPhoto();
        } else {
            const QImage image = loadImageFile(card->photo());
            if (image.isNull())
                showDefaultPhoto();
            else
                m_pHeadPhoto->SetImages(
                    KxClient::composeHeadImage(image, m_pHeadPhoto->size(), true, false),
                    KxClient::imageCache()->getImage(CImageCache::PortraitBorder));
        }
        QString name = card->cn().isEmpty() ? uid : card->cn();
        if (!card->positionname().isEmpty())
            name += QStringLiteral(" - %1").arg(card->positionname());
        m_pNameEdit->setPlainText(name);
        m_pMailEdit->setPlainText(card->mail());
        m_pDepartmentEdit->setPlainText(card->departmentname());
        m_pMobileEdit->setPlainText(card->mobile());
        m_pPhoneEdit->setPlainText(card->telephonenumber());
    } else {
        m_pNameEdit->setPlainText(uid);
        showDefaultPhoto();
        showInfoFrame(false);
        if (cards)
            cards->fetchUserVCardInfo(uid);
    }
    formatTextFields();
}

int CKxUserInformation::ShowPopup(bool modal, QPointF point)
{
    IMainWindowOps *ops = IMainWindowOps::installed();
    QWidget *main = ops ? ops->mainWindowWidget() : nullptr;
    if (!main)
        return -1;
    const QRect area = main->frameGeometry();
    if (area.left() > area.width() + 50) {
        SetArrowDirect(POPUP_ARROW_RIGHT);
        preShowCaculate(modal, point);
    } else {
        SetArrowDirect(POPUP_ARROW_LEFT);
        preShowCaculate(modal, QPointF(area.right(), point.y()));
    }
    show();
    KxPlatform::windowFacility()->bringToFront(windowHandle());
    return 0;
}

void CKxUserInformation::HandleEvent(CIMEvent *event)
{
    const auto *cards = eventAs<CIMVCardEvent>(event);
    if (!cards)
        return;
    for (const CIMVCardParam &card : cards->getUserInfo()) {
        if (card.uid() == m_strUid && isVisible()) {
            setUser(m_strUid, true);
            update();
        }
    }
}

void CKxUserInformation::slot_emailButton()
{
    const QString mail = m_pMailEdit->toPlainText();
    if (m_pMailEdit->isVisible() && !mail.isEmpty())
        CAppInstance::GetInstance()->sendMail(QStringList { mail });
}

bool CKxUserInformation::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress)
        emit buttonPress();
    return CKXBubblePopup::eventFilter(watched, event);
}

void CKxUserInformation::leaveEvent(QEvent *event)
{
    CKXBubblePopup::leaveEvent(event);
    for (CKxTextEdit *edit : findChildren<CKxTextEdit *>())
        if (edit->isMenuVisible())
            return;
    hide();
}

void CKxUserInformation::changeEvent(QEvent *event)
{
    CKXBubblePopup::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslate();
}
