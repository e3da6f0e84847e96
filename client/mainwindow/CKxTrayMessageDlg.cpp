/*
 * Shows unread messages as a small pop-up beside the tray icon, one row per unread entry up to a
 * row limit. Tray code reaches it through the hooks of installInTray: showNearTray stores the
 * rectangles, and refresh rebuilds the rows from the account's unread messages, fits the height
 * and then places the window. Clicks on a row or a footer button go to the installed main window
 * and hide the pop-up, while ignoring one row removes it from the unread store and refreshes what
 * is left. The rows belong to a list driven by a contacts controller, which is used here only to
 * clear and remove rows; addRow inserts them into the model itself.
 */
#include "mainwindow/CKxTrayMessageDlg.h"

#include "controls/CKxPushButton.h"
#include "controls/CKxTreeListData.h"
#include "controls/CKxTreeListItem.h"
#include "controls/CKxTreelist.h"
#include "controls/CTreeModel.h"
#include "directory/org/CIMVCardModel.h"
#include "foundation/CImageCache.h"
#include "foundation/CSkinStyle.h"
#include "foundation/CUIEventInstance.h"
#include "foundation/ClientGlobals.h"
#include "foundation/ClientServices.h"
#include "foundation/Localizer.h"
#include "input/EmojiText.h"
#include "mainwindow/CKxContactsController.h"
#include "mainwindow/CTreeItemInfo.h"
#include "mainwindow/HeadPhotos.h"
#include "mainwindow/IMainWindowOps.h"
#include "mainwindow/MainWindowLog.h"
#include "mainwindow/TreeItemFactory.h"
#include "models/hub/CIMModels.h"
#include "platform/KxPlatform.h"
#include "servicenumbers/CIMSNModel.h"
#include "servicenumbers/CZevService.h"
#include "shell/TrayPopupHooks.h"
#include "store/CMessageHistoryManager.h"
#include "store/CMessageNotificationManager.h"
#include "store/CUserAccount.h"
#include "store/messages/CMessageItem.h"
#include "store/messages/CMessageNotificationItem.h"

#include <QApplication>
#include <QCursor>
#include <QDesktopWidget>
#include <QEvent>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

using KxClient::scaled;

// One value shared by every instance: the skin colour last applied. applySkinColors does nothing
// while the skin still equals it, so this near-black start value lets the first real skin through.
QColor CKxTrayMessageDlg::s_appliedSkinColor(0, 0, 1);

namespace {

QString tr_(const char *key)
{
    return Localizer::GetInstance()->Translate(QString::fromLatin1(key));
}

// The skin colour with green and blue lowered by 50.
QColor buttonTextColor()
{
    const QColor skin = CSkinStyle::getSkinQColor();
    // The floor at 0 matters because QColor turns invalid when a component is negative. A skin of
    // (30, 140, 220) gives (30, 90, 170), and a green of 40 gives 0.
    return QColor(skin.red(), std::max(skin.green() - 50, 0), std::max(skin.blue() - 50, 0));
}

// The text colour is read from the skin once, here. Later skin changes reach the button only
// through applySkinColors, which sets the same colour, size and weight again.
CKxPushButton *footerButton(QWidget *parent)
{
    auto *button = new CKxPushButton(parent);
    button->SetIconPadding(0);
    button->setFixedSize(scaled(80), scaled(30));
    button->SetButtonBGColor(VL_BTN_NORMAL, QStringLiteral("rgba(0,0,0,0)"), 0);
    button->SetButtonBorderColor(VL_BTN_NORMAL, QStringLiteral("rgba(0,0,0,0)"), 0);
    button->SetTextColorAndSize(VL_BTN_NORMAL, CSkinStyle::toRgbaString(buttonTextColor()),
        KxClient::skinStyle()->getFontSize(), false);
    button->SetStyleToControl();
    return button;
}

} // namespace

// Turns a row's data type back into the jid type that openNewMessage takes. addRow produces 8, 9,
// 10, 11, 16 and 25, so a new data type there needs a case here, or its click opens as type 1.
int trayRowKindToJidType(int rowKind)
{
    switch (rowKind) {
    case 8:
        return 1;
    case 9:
        return 2;
    case 10:
        return 3;
    case 11:
    case 15:
        return 14;
    case 12:
    case 16:
        return 16;
    case 18:
        return 10;
    case 19:
        return 11;
    case 20:
        return 12;
    case 25:
        return 15;
    default:
        return 1;
    }
}

CKxTrayMessageDlg::CKxTrayMessageDlg(QWidget *parent)
    : CKxGeneralDialog(1, parent, 258, 104, QString(), true, 50, 0, 0, true)
{
    setMouseTracking(true);
    setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint);
    setFixedWidth(scaled(285));
    setMinimumHeight(scaled(70));

    auto *content = new QVBoxLayout;
    content->setSpacing(0);
    content->setContentsMargins(0, 0, 0, 0);
    SetContentLayout(content, true, true);
    auto *panel = new QWidget(this);
    // The QWidget selector also reaches the widgets inside the panel, which is why the line and
    // the footer buttons set backgrounds of their own.
    panel->setStyleSheet(QStringLiteral("QWidget { background-color : rgba(255,255,255, 255);}"));
    auto *column = new QVBoxLayout(panel);
    column->setSpacing(0);
    column->setContentsMargins(0, 0, 0, 0);
    content->addWidget(panel);

    m_pList = new CKxTreelist(this);
    // Made without a parent, so Qt does not delete it; the destructor does.
    m_pController = new CKxContactsController;
    m_pController->setTreelist(m_pList);
    m_pList->setHeadphotoTextMargin(scaled(11));
    m_pController->setItemMarginRight(scaled(15));
    connect(m_pList, &CKxTreelist::contactsExClicked, this, &CKxTrayMessageDlg::slot_messageIgnore);
    connect(m_pList, &CKxTreelist::mouseRelease, this, &CKxTrayMessageDlg::listMessageListClick);
    connect(
        m_pList, &CKxTreelist::doubleClick, this, &CKxTrayMessageDlg::listMessageListDoubleClick);
    connect(
        m_pList, &CKxTreelist::mouseRClickRelease, this, &CKxTrayMessageDlg::listMessageListRClick);
    // Adding the list to the panel's layout makes it a child of the panel, although it was created
    // with the dialog as parent.
    column->addWidget(m_pList);

    auto *line = new QWidget(panel);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: rgb(210,210,210)"));
    column->addWidget(line);

    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(0);
    m_pIgnoreAllButton = footerButton(panel);
    m_pCheckAllButton = footerButton(panel);
    connect(
        m_pIgnoreAllButton, &QAbstractButton::clicked, this, &CKxTrayMessageDlg::ignoreButtonClick);
    connect(m_pCheckAllButton, &QAbstractButton::clicked, this,
        &CKxTrayMessageDlg::lookOverButtonClick);
    buttons->addWidget(m_pIgnoreAllButton);
    buttons->addStretch();
    buttons->addWidget(m_pCheckAllButton);
    column->addLayout(buttons);
    // Comes last because it writes to both footer buttons, which must exist by then.
    retranslate();
}

CKxTrayMessageDlg::~CKxTrayMessageDlg()
{
    // The child widgets are destroyed only after this body, in the base destructors, so the list
    // still exists while its controller is deleted.
    delete m_pController;
}

void CKxTrayMessageDlg::retranslate()
{
    m_pIgnoreAllButton->setText(tr_("IDS_TRAYMESSAGE_IGNORE_ALL"));
    m_pCheckAllButton->setText(tr_("IDS_TRAYMESSAGE_CHECK_ALL"));
}

// Puts back the start value, so that the next applySkinColors runs in full even under an unchanged
// skin.
void CKxTrayMessageDlg::resetAppliedSkinColor()
{
    s_appliedSkinColor = QColor(0, 0, 1);
}

void CKxTrayMessageDlg::OnSkinChanged()
{
    applySkinColors();
}

// Called at each showing as well as on a skin change, so the comparison with the stored colour
// keeps repeated showings cheap. The colour is stored only after the buttons and the base have
// taken it, and the counter counts only the runs that got past the comparison.
void CKxTrayMessageDlg::applySkinColors()
{
    const QColor skin = CSkinStyle::getSkinQColor();
    if (skin == s_appliedSkinColor)
        return;
    const QString text = CSkinStyle::toRgbaString(buttonTextColor());
    const int size = KxClient::skinStyle()->getFontSize();
    for (CKxPushButton *button : { m_pIgnoreAllButton, m_pCheckAllButton }) {
        button->SetTextColorAndSize(VL_BTN_NORMAL, text, size, false);
        button->SetStyleToControl();
    }
    CKxGeneralDialog::UpdateSkinColors();
    s_appliedSkinColor = skin;
    ++m_nSkinApplications;
}

void CKxTrayMessageDlg::showNearTray(const QRect &trayIconRect, const QRect &keepOpenRect)
{
    // Both rectangles are stored before anything else: refresh ends in place, which reads the
    // icon's, and leaveEvent reads the other.
    m_trayIconRect = trayIconRect;
    m_keepOpenRect = keepOpenRect;
    const CUserAccount *account = CIMModels::GetInstance()->getUserAccount();
    if (account)
        SetTitle(
            CIMModels::GetInstance()->getDisplayNameByJID(account->getUserId(), JID_TYPE_UNKNOWN));
    // Filling, sizing and placing happen before show, so the window first appears with its final
    // rows and position.
    refresh();
    applySkinColors();
    show();
    // Must follow show: windowHandle is null until the native window has been created.
    KxPlatform::windowFacility()->bringToFront(windowHandle());
}

void CKxTrayMessageDlg::installInTray()
{
    KxShell::TrayPopupHooks hooks;
    hooks.create = []() -> QWidget * { return new CKxTrayMessageDlg(); };
    hooks.showNearTray = [](QWidget *popup, const QRect &icon, const QRect &bridge) {
        // The hooks receive a plain QWidget, so the cast is checked; a null pointer or a widget of
        // another class is ignored.
        if (auto *dialog = qobject_cast<CKxTrayMessageDlg *>(popup))
            dialog->showNearTray(icon, bridge);
    };
    hooks.refresh = [](QWidget *popup) {
        if (auto *dialog = qobject_cast<CKxTrayMessageDlg *>(popup))
            dialog->refresh();
    };
    KxShell::setTrayPopupHooks(std::move(hooks));
}

void CKxTrayMessageDlg::refresh()
{
    CUserAccount *account = CIMModels::GetInstance()->getUserAccount();
    CMessageNotificationManager *unread
        = account ? account->getMessageNotificationManager() : nullptr;
    // Without an account or its unread manager the old rows and height stay, and only the position
    // is worked out again.
    if (unread) {
        const QList<CMessageNotificationItem *> items
            = unread->getAllNewMessages(true, 3, true, true);
        m_pController->clearRoot();
        const int rows = std::min<int>(items.size(), m_nMaxRows);
        // The fixed height raises the minimum: the base is the pop-up's own minimum of 70.
        setFixedHeight(scaled(70) + rows * scaled(50));
        for (int i = 0; i < rows; ++i)
            addRow(i, items.at(i));
        // The list's items belong to the caller, including those beyond the row limit. They are
        // freed only after addRow has read them.
        qDeleteAll(items);
    }
    // After the height is set, since place works from the current size: a pop-up above a bottom
    // taskbar has to move up as it grows.
    place();
}

// Describes one unread item in a CTreeItemInfo, has the factory turn it into row data and puts
// that into the model. The caller adds rows in ascending order from 0 after clearing the list, so
// the row number is also the end of the list.
void CKxTrayMessageDlg::addRow(int row, const CMessageNotificationItem *item)
{
    CIMModels *hub = CIMModels::GetInstance();
    CImageCache *cache = KxClient::imageCache();
    QMutex *mutex = getHeadPhotoMutex();
    CTreeItemInfo info;
    info.m_jid = item->m_strJID;
    info.m_name = item->m_strName;
    // The jid's prefix wins over the stored type, so a group notice gets its own picture and title
    // whatever type the item carries.
    const int type = item->m_strJID.startsWith(QLatin1String("notice==group"))
        ? JID_TYPE_GROUP_NOTICE
        : item->m_nJIDType;
    QImage *defaultImage = nullptr;
    QImage photo;
    // Each case sets the data type that a later click maps back through trayRowKindToJidType.
    // Groups, discussions and the default case keep the item's own name; the others replace it.
    switch (type) {
    case JID_TYPE_GROUP:
        info.m_dataType = 9;
        getGroupHeadPhoto(mutex, item->m_strJID, 7, QString(), false, defaultImage, photo);
        break;
    case JID_TYPE_DISCUSSION:
        info.m_dataType = 10;
        getGroupHeadPhoto(mutex, item->m_strJID, 8, QString(), false, defaultImage, photo);
        break;
    case JID_TYPE_MYDEVICE:
        info.m_dataType = 11;
        getUserHeadPhoto(mutex, item->m_strJID, 27, QString(), false, defaultImage, photo);
        info.m_name = tr_("IDS_CONTACTS_MYPHONE");
        break;
    case JID_TYPE_GROUP_NOTICE:
        info.m_dataType = 25;
        defaultImage = cache->getImage(38);
        info.m_name = tr_("IDS_JID_GROUPNOTIFY");
        break;
    case JID_TYPE_SERVICE_NO: {
        info.m_dataType = 16;
        const CIMSNModel *sn = hub->getSNModel();
        const int sid = CIMSNModel::getSidFromJID(item->m_strJID);
        getUserHeadPhoto(mutex, item->m_strJID, 28, sn ? sn->getIconPath(sid) : QString(), false,
            defaultImage, photo);
        // The name comes from the service-number model alone: without the model the title is
        // empty, not the item's name.
        info.m_name = sn ? sn->getSNName(sid) : QString();
        break;
    }
    default: {
        info.m_dataType = 8;
        CIMVCardModel *cards = hub->getVCardModel();
        // The card is owned here and freed at the end of the case. Without one, the photo lookup
        // gets an empty path.
        std::unique_ptr<CIMVCardParam> card(
            cards ? cards->getUserVCardInfo(item->m_strJID, false) : nullptr);
        getUserHeadPhoto(
            mutex, item->m_strJID, 0, card ? card->photo() : QString(), false, defaultImage, photo);
        break;
    }
    }
    info.m_headPhoto = defaultImage;
    info.m_userDefineHeadPhoto = photo;

    const QString text = parseEmotionText(item->m_strText, nullptr);
    info.m_sign = text;
    // In a group or discussion the text alone does not tell who wrote it, so the stored message is
    // looked up by its id for the sender: "hi" from Ann becomes "Ann:hi". When the message is not
    // found or has type 2, the text stays without a prefix.
    if (type == JID_TYPE_GROUP || type == JID_TYPE_DISCUSSION) {
        CUserAccount *account = hub->getUserAccount();
        CMessageHistoryManager *history = account ? account->getMessageHistoryManager() : nullptr;
        std::unique_ptr<CMessageItem> last(
            history ? history->getMessageHistoryItem(item->m_strMsgId) : nullptr);
        if (last && last->m_nType != 2) {
            QString sender = hub->getDisplayNameByJID(last->m_strFromJID, JID_TYPE_USER);
            if (sender.isEmpty())
                sender = tr_("IDS_IM_CONSOLE");
            info.m_sign = sender + QStringLiteral(":") + text;
        }
    }
    if (item->m_bAtMe)
        info.m_extra = tr_("IDS_TIP_ATME_TRAYDIALOG");
    info.m_messageCount = QString::number(item->m_nCount);
    info.m_style.rowHeight = scaled(50);
    info.m_style.indentation = scaled(19);
    // This test uses the item's stored type, not the one adjusted for the notice prefix. The text
    // kept here is the raw one, before parseEmotionText, unlike the one in m_sign.
    const CZevService *portal = hub->getZevService();
    if (portal && portal->isValidService(JID_TYPE(item->m_nJIDType)))
        info.m_extraString = item->m_strText;

    CKxTreeListData *data = createTreeListData(19, &info);
    if (!data)
        return;
    CTreeModel *model = m_pList->treeModel();
    // The data is stored under DisplayRole because the click handlers read it back with
    // index.data(), whose default role is that one. The calls are chained, so setData runs only
    // once the row exists.
    if (!model->insertRows(row, 1, QModelIndex())
        || !model->setData(model->index(row, 0, QModelIndex()),
            QVariant::fromValue(static_cast<void *>(data)), Qt::DisplayRole)) {
        qCWarning(lcKxMainWindow) << "a tray row could not be placed; its data is freed";
        // The model did not take the data, so this function still owns it and has to free it.
        CKxTreeListItem::deleteListItemData(data);
    }
}

// Computes the position from its arguments alone, without touching the window. With a 285 by 170
// pop-up, a bottom taskbar at y 1040, an icon centred at x 1712 and a margin of 4, it gives x =
// 1712 - 142 = 1570 and y = 1040 - 170 + 4 = 874.
QPoint CKxTrayMessageDlg::placeFor(const QSize &size, const TaskbarPlace &taskbar,
    const QRect &trayIcon, const QRect &desktop, int margin)
{
    const int w = size.width();
    const int h = size.height();
    const QRect bar = taskbar.rect;
    const QRect work = taskbar.workArea;
    // Exclusive right and bottom edges, as the desktop gives rectangles.
    const int barRight = bar.x() + bar.width();
    const int barBottom = bar.y() + bar.height();
    int x = 0;
    int y = 0;
    if (trayIcon.isEmpty()) {
        // No icon rectangle: the work area's corner at the taskbar's end.
        const int workRight = work.x() + work.width();
        const int workBottom = work.y() + work.height();
        switch (taskbar.edge) {
        case TaskbarPlace::Left:
            x = barRight - margin;
            y = workBottom - h;
            break;
        case TaskbarPlace::Top:
            x = workRight - w;
            y = barBottom - margin;
            break;
        case TaskbarPlace::Right:
            x = bar.x() - w + margin;
            y = workBottom - h;
            break;
        case TaskbarPlace::Bottom:
            x = workRight - w;
            // Adding the margin pushes the pop-up over the taskbar's edge by that many pixels
            // instead of leaving a gap; the other edges do the same in their own direction.
            y = bar.y() - h + margin;
            break;
        }
    } else {
        // With an icon, the pop-up is centred on it along the taskbar; across the taskbar the
        // position is the same as without one.
        const int centreX = trayIcon.x() + trayIcon.width() / 2;
        const int centreY = trayIcon.y() + trayIcon.height() / 2;
        switch (taskbar.edge) {
        case TaskbarPlace::Left:
            x = barRight - margin;
            y = centreY - h / 2;
            break;
        case TaskbarPlace::Top:
            x = centreX - w / 2;
            y = barBottom - margin;
            break;
        case TaskbarPlace::Right:
            x = bar.x() - w + margin;
            y = centreY - h / 2;
            break;
        case TaskbarPlace::Bottom:
            x = centreX - w / 2;
            y = bar.y() - h + margin;
            break;
        }
    }
    // Keeps the pop-up within the desktop's width and height: on a desktop 1920 wide, a pop-up of
    // 285 asked to start at 1720 moves back to 1635. The outer max comes last, so a pop-up larger
    // than the desktop starts at 0 and keeps its top left corner visible.
    x = std::max(0, std::min(x, desktop.width() - w));
    y = std::max(0, std::min(y, desktop.height() - h));
    return QPoint(x, y);
}

void CKxTrayMessageDlg::place()
{
    const QDesktopWidget *desktop = QApplication::desktop();
    if (!desktop)
        return;
    const QPoint at = placeFor(size(), KxPlatform::windowFacility()->taskbarPlace(), m_trayIconRect,
        desktop->geometry(), scaled(4));
    // refresh can run often while the pop-up is open, so an unchanged position causes no move.
    if (at != pos())
        move(at);
}

void CKxTrayMessageDlg::listMessageListClick(const QModelIndex &index)
{
    const CKxTreeListData *data
        = index.isValid() ? CKxTreeListItem::listItemData(index.data()) : nullptr;
    if (data) {
        qCDebug(lcKxMainWindow) << "CKxTrayMessageDlg::listMessageListClick:"
                                << data->getDataType();
        // The count exists only on contact rows; row data of another class counts as 0, which
        // makes the last argument of openNewMessage false.
        const auto *contact = dynamic_cast<const CKxContactsTreeListData *>(data);
        const int count = contact ? contact->getMessageCount() : 0;
        if (IMainWindowOps *main = IMainWindowOps::installed())
            main->openNewMessage(data->getJID(), trayRowKindToJidType(data->getDataType()),
                data->getExtraString(), 1, count != 0);
    }
    // Reached for an invalid index too, so a click that hits no row still closes the pop-up.
    hide();
}

void CKxTrayMessageDlg::listMessageListDoubleClick(const QModelIndex &)
{
}

void CKxTrayMessageDlg::listMessageListRClick(const QModelIndex &)
{
}

void CKxTrayMessageDlg::slot_messageIgnore(const QModelIndex &index)
{
    const CKxTreeListData *data
        = index.isValid() ? CKxTreeListItem::listItemData(index.data()) : nullptr;
    CUserAccount *account = CIMModels::GetInstance()->getUserAccount();
    CMessageNotificationManager *unread
        = account ? account->getMessageNotificationManager() : nullptr;
    if (!data || !unread)
        return;
    // Copied before the removals, because the row's data must not be read once removeIndex has
    // run.
    const QString jid = data->getJID();
    unread->removeNewMessage(jid, true);
    CUIEventInstance::GetInstance()->notifyMessageNotificationRemoved(jid);
    m_pController->removeIndex(index);
    // Asks with the same arguments as refresh, so both see the same set of messages. The list is
    // fetched only to learn whether something is left, and its items are freed at once.
    const QList<CMessageNotificationItem *> left = unread->getAllNewMessages(true, 3, true, true);
    const bool empty = left.isEmpty();
    qDeleteAll(left);
    if (empty)
        hide();
    else
        refresh();
}

void CKxTrayMessageDlg::ignoreButtonClick()
{
    // Without an installed main window nothing is ignored and the pop-up only closes. The 3 is the
    // number that refresh passes when it collects the rows.
    if (IMainWindowOps *main = IMainWindowOps::installed())
        main->ignoreNewMessages(3);
    hide();
}

void CKxTrayMessageDlg::lookOverButtonClick()
{
    if (IMainWindowOps *main = IMainWindowOps::installed())
        main->openAllNewMessages(3, 0);
    hide();
}

void CKxTrayMessageDlg::leaveEvent(QEvent *event)
{
    CKxGeneralDialog::leaveEvent(event);
    // The cursor position is in screen coordinates, so the rectangle given to showNearTray must be
    // too. While the cursor is inside it the pop-up stays open; a null rectangle contains no
    // point, so leaving then always hides.
    if (!m_keepOpenRect.contains(QCursor::pos()))
        hide();
}

void CKxTrayMessageDlg::changeEvent(QEvent *event)
{
    CKxGeneralDialog::changeEvent(event);
    // Only the footer buttons are translated again here. Texts inside the rows, such as the group
    // notice title, change with the next refresh.
    if (event->type() == QEvent::LanguageChange)
        retranslate();
}
