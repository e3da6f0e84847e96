/*
 * Lists the user's favourites beside a message view that renders the selected one, and keeps both
 * in step with the favourites model. The constructor builds the widgets and subscribes to two
 * events but loads nothing itself; pages arrive through HandleEvent, which asks for the next one
 * until the paging ends and then has showFavorites rebuild the rows. Selecting a row runs
 * SLOT_TreeViewitemClicked, which fills the view and the header. m_nCurrentFilter carries the
 * chosen kind over to the rebuild after a removal, and m_strShownSender carries the rendered
 * sender over to the file transfer list.
 */
#include "history/ckxMyFavoriteDialog.h"

#include "controls/CKxImage.h"
#include "controls/CKxLabel.h"
#include "controls/CKxPushButtonEx.h"
#include "fileshare/CKXFileTransmit.h"
#include "fileshare/KxReceiveOfferedFile.h"
#include "foundation/CSkinStyle.h"
#include "foundation/CUIControls.h"
#include "foundation/ClientServices.h"
#include "foundation/Localizer.h"
#include "history/CKxMyFavorTree.h"
#include "history/HistoryLog.h"
#include "mainwindow/TreeListHelpers.h"
#include "messageview/CKXWebView.h"
#include "messageview/transfer/CChatFileDownloader.h"
#include "models/hub/CIMModels.h"
#include "models/people/CIMFavoriteModel.h"
#include "runtime/CIMEvent.h"
#include "runtime/CUtil.h"
#include "runtime/registry/CIMBussHandlers.h"
#include "session/messages/CMessageObj.h"
#include "session/user/CIMFavoriteHandler.h"
#include "session/user/FavoriteEvents.h"
#include "session/voice/CKxAmrPlayer.h"
#include "shell/CAppInstance.h"
#include "store/CUserAccount.h"
#include "store/messages/CMessageItem.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QSplitter>
#include <QVBoxLayout>

#include <memory>

using KxClient::scaled;

namespace {

const QString kLineColour = QStringLiteral("rgb(224,228,231)");
// The one group this window reads: showFavorites lists its items, and HandleEvent takes the id of
// its last item to ask for the next page.
const int kFetchedGroup = 0;

QString tr_(const char *key)
{
    return Localizer::GetInstance()->Translate(QString::fromLatin1(key));
}

QString skinPicture(const char *root, const char *file)
{
    return CAppInstance::GetInstance()->getSkinPath(
        QString::fromLatin1(root), QString::fromLatin1(file));
}

// Gives an empty id while there is no user account; the message view is then built with that.
QString ownId()
{
    CUserAccount *account = CIMModels::GetInstance()->getUserAccount();
    return account ? account->getUserId() : QString();
}

// Null while there are no handlers; HandleEvent then stops paging and shows what has arrived.
CIMFavoriteHandler *favoriteHandler()
{
    CIMBussHandlers *handlers = CIMBussHandlers::GetInstance();
    return handlers ? handlers->GetFavoriteHandler() : nullptr;
}

// Null without a favourites model, which HandleEvent treats as the end of the paging.
CIMFavoriteGroup *fetchedGroup()
{
    CIMFavoriteModel *model = CIMModels::GetInstance()->GetFavoriteModel();
    return model ? model->findGroup(kFetchedGroup) : nullptr;
}

// Takes both sizes unscaled and scales them here, so callers must not do it first. The states
// differ only in their picture: background and border are fully transparent, which lets the header
// colour show through.
CKxPushButtonEx *iconButton(QWidget *parent, const char *normal, const char *over, const char *down,
    QSize size, QSize iconSize, const char *tip)
{
    auto *button = new CKxPushButtonEx(parent);
    button->SetButtonIcon(VL_BTN_NORMAL, QIcon(skinPicture(":/History", normal)));
    button->SetButtonIcon(VL_BTN_HOVER, QIcon(skinPicture(":/History", over)));
    button->SetButtonIcon(VL_BTN_PRESSED, QIcon(skinPicture(":/History", down)));
    for (VL_BTN_STATE state : { VL_BTN_NORMAL, VL_BTN_HOVER, VL_BTN_PRESSED }) {
        button->SetButtonBGColor(state, QStringLiteral("rgba(0,0,0,0)"), 0);
        button->SetButtonBorderColor(state, QStringLiteral("rgba(0,0,0,0)"), 0);
    }
    button->SetStyleToControl();
    button->setFixedSize(scaled(size.width()), scaled(size.height()));
    button->setIconSize(QSize(scaled(iconSize.width()), scaled(iconSize.height())));
    button->setToolTip(tr_(tip));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

ckxMyFavoriteDialog::ckxMyFavoriteDialog(QWidget *parent)
    : CKXBaseHistoryDialog(scaled(702), scaled(475), parent)
{
    setMinimumSize(scaled(702), scaled(475));
    SetHeaderHeight(scaled(35));
    // Closing destroys the dialog, so callers must not keep a plain pointer to it past close().
    setAttribute(Qt::WA_DeleteOnClose);

    auto *content = new QVBoxLayout;
    content->setContentsMargins(0, 0, 0, 0);
    content->setSpacing(0);

    auto *header = new QFrame(this);
    const QString headerName = QStringLiteral("MyFavoritedialogframe");
    header->setObjectName(headerName);
    header->setFixedHeight(scaled(42));
    // The rule is tied to the object name because QLabel is a QFrame too: a bare QFrame selector
    // would also match the labels inside the header.
    header->setStyleSheet(QStringLiteral("QFrame#%1 { background-color: %2; }")
                              .arg(headerName, QStringLiteral("rgb(243,244,245)")));
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setSpacing(0);
    headerRow->setContentsMargins(scaled(15), 0, scaled(15), 0);
    m_pFilterBox = new CUIComboBox(header);
    m_pFilterBox->setFixedSize(scaled(85), scaled(30));
    QFont boxFont(CSkinStyle::getFontName());
    boxFont.setPointSize(14);
    m_pFilterBox->setFont(boxFont);
    m_pFilterBox->setPopupBgImage(skinPicture(":/ComboBox", "/ComboBox/popup.png"), 14);
    m_pFilterBox->setBgImage(skinPicture(":/ComboBox", "/ComboBox/mainBg.png"),
        skinPicture(":/ComboBox", "/ComboBox/mainBg2.png"), 14);
    // The order is a contract with filterOfIndex, which maps the bare index to a kind: 0 is all, 1
    // text, 2 picture, 3 voice, 4 file. An entry added or moved here needs the same change there.
    for (const char *key : { "IDS_NETDISK_SEL_TYPE_ALL", "IDS_MESSAGE_TYPE_TEXT",
             "IDS_MESSAGE_TYPE_IMAGE", "IDS_MESSAGE_TYPE_VOICE", "IDS_MESSAGE_TYPE_FILE" })
        m_pFilterBox->addItem(tr_(key));
    headerRow->addWidget(m_pFilterBox, 0, Qt::AlignVCenter);
    headerRow->addSpacing(scaled(180));
    headerRow->addWidget(createSeparatorLine(false, kLineColour, header));
    headerRow->addSpacing(scaled(15));
    const QString labelStyle
        = QStringLiteral("QLabel { background-color : rgba(0,0,0,0); color : rgb(0,0,0); font: "
                         "bold; font-size:%1px; font-family:%2;}")
              .arg(scaled(12))
              .arg(CSkinStyle::getFontName());
    m_pFromCaption = new QLabel(header);
    m_pSenderLabel = new QLabel(header);
    m_pSenderLabel->setFixedWidth(scaled(50));
    // Display names come from users, so they are shown literally; with automatic detection a name
    // that looks like HTML would be rendered as markup.
    m_pSenderLabel->setTextFormat(Qt::PlainText);
    m_pTimeCaption = new QLabel(header);
    m_pTimeLabel = new QLabel(header);
    m_pTimeLabel->setTextFormat(Qt::PlainText);
    for (QLabel *label : { m_pFromCaption, m_pSenderLabel, m_pTimeCaption, m_pTimeLabel })
        label->setStyleSheet(labelStyle);
    headerRow->addWidget(m_pFromCaption);
    headerRow->addWidget(m_pSenderLabel);
    headerRow->addSpacing(scaled(15));
    headerRow->addWidget(m_pTimeCaption);
    headerRow->addWidget(m_pTimeLabel);
    headerRow->addStretch();
    // Shown with its tool tip; forwarding is not part of this window.
    m_pForwardBtn
        = iconButton(header, "/History/MessageReply_Normal.png", "/History/MessageReply_Over.png",
            "/History/MessageReply_Down.png", QSize(30, 30), QSize(24, 20), "IDS_NETDISK_TRANSFER");
    headerRow->addWidget(m_pForwardBtn);
    headerRow->addSpacing(scaled(15));
    m_pDeleteBtn = iconButton(header, "/History/HistoryDelete_Normal2.png",
        "/History/HistoryDelete_Over2.png", "/History/HistoryDelete_Down2.png", QSize(14, 18),
        QSize(14, 18), "IDS_NETDISK_BTN_DELETE");
    headerRow->addWidget(m_pDeleteBtn, 0, Qt::AlignRight);
    content->addWidget(header);
    content->addWidget(createSeparatorLine(true, kLineColour, this));

    auto *splitter = new QSplitter(Qt::Horizontal, this);
    // Neither pane can be dragged down to nothing.
    splitter->setChildrenCollapsible(false);
    // The visible divider is the separator line in the left pane. Qt keeps a grab area of a few
    // pixels over the neighbours even for a handle of width zero, so the panes can still be
    // resized.
    splitter->setHandleWidth(0);
    auto *left = new QWidget(splitter);
    auto *leftRow = new QHBoxLayout(left);
    leftRow->setContentsMargins(0, 0, 0, 0);
    leftRow->setSpacing(0);
    auto *panel = new QWidget(left);
    panel->setStyleSheet(QStringLiteral("QWidget{ background-color : rgba(243,244,245,255);}"));
    panel->resize(scaled(390), scaled(280));
    panel->setMinimumWidth(scaled(280));
    auto *panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->setSpacing(0);
    m_pList = new CKxMyFavorTree(panel);
    m_pList->setStyleSheet(QStringLiteral("QTreeView{ border:None}"));
    m_pModel = new CKxMyFavorTreeModel(m_pList);
    m_pDelegate = new CKxMyFavorTreeDelegate(m_pList);
    // setModel and setItemDelegate take no ownership, which is why both objects were handed the
    // list when they were created.
    m_pList->setModel(m_pModel);
    m_pList->setItemDelegate(m_pDelegate);
    panelLayout->addWidget(m_pList);
    // Shares the panel with the list; showFavorites shows one of the two and hides the other.
    m_pEmptyPanel = new QFrame(panel);
    auto *emptyLayout = new QVBoxLayout(m_pEmptyPanel);
    emptyLayout->setSpacing(scaled(20));
    emptyLayout->addStretch();
    auto *emptyImage = new CKxImage(m_pEmptyPanel);
    emptyImage->setFixedSize(scaled(180), scaled(156));
    emptyImage->SetImage(skinPicture(":/ChatDialog", "/ChatDialog/Image_NoShareFile.png"));
    emptyLayout->addWidget(emptyImage, 0, Qt::AlignHCenter);
    m_pEmptyLabel = new CKxLabel(m_pEmptyPanel);
    m_pEmptyLabel->setTextFormat(Qt::PlainText);
    m_pEmptyLabel->setAlignment(Qt::AlignCenter);
    m_pEmptyLabel->setStyleSheet(QStringLiteral("color:#9B9B9B; font-size:%1px;").arg(scaled(16)));
    emptyLayout->addWidget(m_pEmptyLabel);
    emptyLayout->addStretch();
    m_pEmptyPanel->hide();
    panelLayout->addWidget(m_pEmptyPanel);
    leftRow->addWidget(panel);
    leftRow->addWidget(createSeparatorLine(false, kLineColour, left));

    auto *right = new QFrame(splitter);
    right->setMinimumHeight(scaled(200));
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->setSpacing(0);
    m_pView = new CKXWebView(ownId(), false, false, false, right);
    m_pView->setStyleSheet(QStringLiteral("QWebView { background-color: %1; }")
                               .arg(QStringLiteral("rgba(255,255,255,255)")));
    m_pView->SetImageClickable(true);
    m_pView->setMinimumHeight(scaled(200));
    m_pView->SLOT_ClearAction();
    rightLayout->addWidget(m_pView);
    // Both panes already joined the splitter as its children. Adding a widget again moves it to
    // the end, so the two calls together leave the list at index 0 and the view at index 1, which
    // the sizes and the stretch factor below rely on.
    splitter->addWidget(left);
    splitter->addWidget(right);
    // The list panel starts at its own width; the view takes the rest.
    splitter->setSizes({ scaled(390), scaled(702) - scaled(390) });
    // Extra width from enlarging the window goes to the message view, since the list pane keeps
    // stretch 0.
    splitter->setStretchFactor(1, 1);
    content->addWidget(splitter, 1);

    // Connected only after the entries were added: the first addItem moves the current index from
    // -1 to 0 and would otherwise run the filter slot while the list and the view did not exist
    // yet.
    connect(m_pFilterBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
        &ckxMyFavoriteDialog::SLOT_OnFileItemSelect);
    connect(
        m_pList, &QAbstractItemView::clicked, this, &ckxMyFavoriteDialog::SLOT_TreeViewitemClicked);
    // The button only starts the removal in the list. This dialog rebuilds its rows when event 452
    // reports the favourite as removed.
    connect(m_pDeleteBtn, &QAbstractButton::clicked, m_pList, &CKxMyFavorTree::SLOT_RemoveAction);
    connect(m_pList, &CKxMyFavorTree::DeleteClicked, m_pView, &CKXWebView::SLOT_ClearAction);
    connect(m_pView, &CKXWebView::VoiceControlTrigger, this,
        &ckxMyFavoriteDialog::SLOT_VoiceControlTrigger);
    connect(m_pView, &CKXWebView::RecvFile, this, &ckxMyFavoriteDialog::SLOT_RecvFile);

    SetContentLayout(content, true, true);
    // Disconnected before OnClose is attached, so that a click does not run an earlier handler as
    // well.
    DisconnectCloseButton();
    if (CKxPushButton *close = GetCloseButton())
        connect(close, &QAbstractButton::clicked, this, &ckxMyFavoriteDialog::OnClose);
    // Nothing is selected yet; the details appear once showFavorites finds a first row.
    setHeaderShown(false);
    RetranslateUi();
    // Subscribed last, because HandleEvent uses the list, the view and the empty panel as soon as
    // an event comes in.
    subscribeEvent(450);
    subscribeEvent(452);
}

// The transfer window has no parent, so nothing else would delete it along with the dialog. Its
// tasks are cancelled first, while the transfer list inside it still exists. Both pointers are
// QPointers and read as null if the user has closed the window, and deleting null does nothing.
ckxMyFavoriteDialog::~ckxMyFavoriteDialog()
{
    if (m_pTransferList)
        m_pTransferList->CancelAllTasks();
    delete m_pTransferWindow.data();
}

// Index 0 and anything out of range, such as the -1 of a box without a selection, give
// FAVORITE_ITEM_NONE and so no filtering.
int ckxMyFavoriteDialog::filterOfIndex(int index)
{
    switch (index) {
    case 1:
        return FAVORITE_ITEM_MESSAGE;
    case 2:
        return FAVORITE_ITEM_PICTURE;
    case 3:
        return FAVORITE_ITEM_VOICE;
    case 4:
        return FAVORITE_ITEM_FILE;
    default:
        return FAVORITE_ITEM_NONE;
    }
}

// The filter box and the forward button are left out and stay visible without a selection. The
// delete button goes with the details, since without a row there is nothing to delete.
void ckxMyFavoriteDialog::setHeaderShown(bool shown)
{
    for (QWidget *w : std::initializer_list<QWidget *> {
             m_pFromCaption, m_pSenderLabel, m_pTimeCaption, m_pTimeLabel, m_pDeleteBtn })
        w->setVisible(shown);
}

// Rebuilds all rows from the model and always ends by selecting the first one, so an earlier
// selection is not kept. The empty panel stands for a group without favourites; when favourites
// exist but none passes the filter, the list stays visible without rows.
void ckxMyFavoriteDialog::showFavorites(int filter)
{
    m_pModel->clear();
    QList<CIMFavoriteItem> items;
    if (CIMFavoriteModel *model = CIMModels::GetInstance()->GetFavoriteModel())
        model->getGroupItems(kFetchedGroup, items);
    if (items.isEmpty()) {
        m_pEmptyPanel->show();
        m_pList->hide();
    } else {
        CChatFileDownloader *downloader = CChatFileDownloader::GetInstance();
        for (const CIMFavoriteItem &favorite : qAsConst(items)) {
            CMessageItem message;
            const bool parsed = message.ParseFromFavoriteContent(favorite.getBody());
            // A body that cannot be parsed has no known kind: it is listed under "all" but dropped
            // by every other filter.
            if (filter != 0 && (!parsed || message.m_nSubType != filter))
                continue;
            // Reached only by rows that pass the filter, so choosing voice, for example, requests
            // no files of picture favourites.
            if (parsed && downloader)
                downloader->DownloadMessageFiles(&message, QString());
            m_pModel->appendRow(new CKxMyFavorTreeItem(favorite));
        }
        m_pEmptyPanel->hide();
        m_pList->show();
    }
    const QModelIndex first = m_pModel->index(0, 0);
    if (first.isValid()) {
        m_pList->setCurrentIndex(first);
        // setCurrentIndex does not emit clicked, so the slot is called directly; without this the
        // row would be highlighted beside an empty view.
        SLOT_TreeViewitemClicked(first);
        setHeaderShown(true);
    } else {
        setHeaderShown(false);
        m_pView->SLOT_ClearAction();
    }
}

void ckxMyFavoriteDialog::HandleEvent(CIMEvent *event)
{
    if (!event)
        return;
    if (const auto *page = eventAs<CIMFavoriteListFetechedEvent>(event)) {
        CIMFavoriteGroup *group = fetchedGroup();
        // A failed page ends the paging: asking again would never end against a failing server.
        if (page->getErrorCode() == 0 && group && group->getLastPage() > 1
            && !group->getAllItems().isEmpty()) {
            // The next page is requested with the id of the last favourite held, which is why an
            // empty group ends the paging.
            if (CIMFavoriteHandler *handler = favoriteHandler()) {
                handler->fetchFavoriteList(
                    FAVORITE_ITEM_NONE, 0, group->getAllItems().last().getFavoriteId());
                // No rebuild between pages: the rows are built once, when the paging has ended.
                return;
            }
        }
        if (page->getErrorCode() != 0)
            qCWarning(lcKxHistory) << "a page of favourites could not be fetched; the list shows"
                                   << "what has arrived";
        showFavorites(FAVORITE_ITEM_NONE);
        return;
    }
    if (const auto *removed = eventAs<CIMFavoriteItemRemovedEvent>(event)) {
        CKxMyFavorTree::removeFavoriteRow(m_pModel, removed->getFavoriteId());
        // The rebuild keeps the chosen kind and moves the selection to the first remaining row, or
        // clears the view and hides the details if none is left.
        showFavorites(m_nCurrentFilter);
    }
}

void ckxMyFavoriteDialog::SLOT_TreeViewitemClicked(const QModelIndex &index)
{
    // Cleared before the checks, so an invalid index or an unreadable body leaves an empty view
    // and not the previous favourite.
    m_pView->SLOT_ClearAction();
    if (!index.isValid())
        return;
    const auto *row = dynamic_cast<const CKxMyFavorTreeItem *>(m_pModel->itemFromIndex(index));
    if (!row)
        return;
    const CIMFavoriteItem favorite = row->favorite();
    CMessageItem message;
    if (!message.ParseFromFavoriteContent(favorite.getBody()))
        return;
    QList<CMessageObj *> objects;
    CMessageItem::ParseMsgObjects(&message, objects);
    // A message without a sender is attributed to the user id stored with the favourite. The
    // result is kept because StartFileReceive needs it when it creates the transfer list.
    m_strShownSender = message.m_strFromJID.isEmpty() ? favorite.getUserId() : message.m_strFromJID;
    m_pSenderLabel->setText(CIMModels::GetInstance()->getDisplayNameByJID(
        m_strShownSender, JID_TYPE_USER, false, true));
    m_pTimeLabel->setText(favorite.getTime());
    m_pView->InsertMessage(m_strShownSender, CUtil::getNowDateTimeString(), objects,
        message.m_strMsgID, 1, QStringLiteral("Windows"), false, message.m_nJidType,
        message.m_strScene, 0, 0, &message, -1, true);
    // The objects belong to this method and may be freed only after InsertMessage has used them.
    CMessageItem::FreeMessageObjList(objects);
    m_pView->ScrollToBottom();
}

void ckxMyFavoriteDialog::SLOT_OnFileItemSelect(int index)
{
    const int filter = filterOfIndex(index);
    showFavorites(filter);
    m_nCurrentFilter = filter;
}

void ckxMyFavoriteDialog::SLOT_VoiceControlTrigger(QString &strID, QString &strFilePath)
{
    if (!m_voice.trigger(strID, strFilePath))
        qCWarning(lcKxHistory) << "the voice favourite" << strID << "could not be played";
}

void ckxMyFavoriteDialog::SLOT_StateChanged(QMediaPlayer::State state)
{
    m_voice.setState(state);
    // Paused and stopped both count as not playing, so the view has just two states to show.
    m_bVoiceShownPlaying = state == QMediaPlayer::PlayingState;
    m_pView->SetVoicePlaying(m_voice.playingId(), m_bVoiceShownPlaying);
}

void ckxMyFavoriteDialog::SLOT_RecvFile(QString &strMsgID, bool bSaveAs)
{
    // The callback goes through the virtual StartFileReceive, so a derived class can start the
    // download its own way.
    KxReceiveOfferedFile::receive(strMsgID, bSaveAs, this,
        [this](const QString &msgId, const QString &target, const QString &taskId) {
            StartFileReceive(msgId, target, taskId);
        });
}

void ckxMyFavoriteDialog::StartFileReceive(
    const QString &msgId, const QString &target, const QString &taskId)
{
    using KxClient::scaled;
    // Closing the window deletes it and resets both QPointers, so the next receive builds a new
    // pair; while it is open, further files join the same list.
    if (!m_pTransferWindow || !m_pTransferList) {
        delete m_pTransferWindow.data();
        auto *window = new QWidget(nullptr);
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->setStyleSheet(QStringLiteral("QWidget { background-color: %1;}")
                                  .arg(CSkinStyle::getBackgroundColor()));
        auto *layout = new QVBoxLayout(window);
        layout->setContentsMargins(scaled(9), scaled(6), scaled(12), scaled(21));
        auto *transfers = new CKXFileTransmit(m_strShownSender, QStringLiteral("p2p"), window);
        layout->addWidget(transfers);
        connect(transfers, &CKXFileTransmit::AllTaskIsFinished, this,
            &ckxMyFavoriteDialog::SLOT_AllFileTaskIsDone);
        m_pTransferWindow = window;
        m_pTransferList = transfers;
    }
    // Placed over this dialog's top left corner each time, even if the user had moved it.
    m_pTransferWindow->move(mapToGlobal(QPoint(0, 0)));
    m_pTransferWindow->show();
    m_pTransferList->AddDownloadTask(msgId, target, taskId, true, false, nullptr, false);
}

void ckxMyFavoriteDialog::SLOT_AllFileTaskIsDone()
{
    // The window may already be gone if the user closed it. Closing it here also deletes it.
    if (m_pTransferWindow)
        m_pTransferWindow->close();
}

void ckxMyFavoriteDialog::OnClose()
{
    close();
}

void ckxMyFavoriteDialog::changeEvent(QEvent *event)
{
    CKXBaseHistoryDialog::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        RetranslateUi();
}

void ckxMyFavoriteDialog::RetranslateUi()
{
    m_pEmptyLabel->setText(tr_("IDS_NO_FAVORITE_CONTENT"));
    m_pFromCaption->setText(tr_("IDS_MESSAGE_FROM"));
    m_pTimeCaption->setText(tr_("IDS_MESSAGE_FAVORITE_TIME"));
    const QString title = tr_("IDS_EXPRESSION_FAVOURITE");
    SetTitle(title);
    setWindowTitle(title);
}
