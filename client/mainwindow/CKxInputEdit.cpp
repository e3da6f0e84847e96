/*
 * Implements a text field with a button whose look is chosen by a kind from 0 to 7. styleOf turns
 * the kind and the current skin into a KindStyle, and applyStyle puts that on the widget. Kind 0
 * also has a drop-down of saved logins: a click on the button reads the names and fills the
 * pop-up, and a chosen row sets the text and announces the account. The open flag, the arrow
 * pictures and the pop-up have to change together, which is why opening and closing go through
 * restyleDropDown.
 */
#include "mainwindow/CKxInputEdit.h"

#include "controls/CKxPushButton.h"
#include "controls/CKxTreeDialog.h"
#include "controls/CKxTreeListData.h"
#include "controls/CKxTreeListItem.h"
#include "controls/CKxTreelist.h"
#include "controls/CTreeModel.h"
#include "directory/org/CIMVCardModel.h"
#include "directory/types/CIMVCardParam.h"
#include "foundation/CImageCache.h"
#include "foundation/CSkinStyle.h"
#include "foundation/ClientGlobals.h"
#include "foundation/ClientServices.h"
#include "foundation/Localizer.h"
#include "mainwindow/CTreeItemInfo.h"
#include "mainwindow/HeadPhotos.h"
#include "mainwindow/MainWindowLog.h"
#include "mainwindow/TreeItemFactory.h"
#include "mainwindow/TreeListHelpers.h"
#include "models/hub/CIMModels.h"
#include "store/CAccountManager.h"
#include "store/CLoginAccountItem.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>

#include <algorithm>
#include <memory>

namespace {

// Between the two rules of the first three templates stand 20 blanks.
const QString kGap = QString(20, QLatin1Char(' '));

// The markers are numbered by argument, not by their place in the text: 1 to 4 are the left, top,
// right and bottom borders, 5 the picture, 6 the font size, 7 the colour and 8 the font family.
QString templateImage()
{
    return QStringLiteral("QLineEdit{ background:rgba(0,0,0,0); border:0px; font:%6px; color: %7; "
                          "font-family:%8;}")
        + kGap
        + QStringLiteral("QLineEdit{ border-left-width:%1px;border-top-width:%2px;border-right-"
                         "width:%3px;border-bottom-width:%4px;border-image:url(%5); }");
}

// Markers 1 to 4 are the borders as in templateImage, but 5 is a background colour, and the corner
// radius at 8 moves the font family to 9.
QString templateColour()
{
    return QStringLiteral("QLineEdit{border:0; font:%6px; color: %7 ;border-radius:%8px; "
                          "font-family:%9;}")
        + kGap
        + QStringLiteral("QLineEdit{ border-left-width:%1px;border-top-width:%2px;border-right-"
                         "width:%3px;border-bottom-width:%4px;background:%5 ; }");
}

// A different order from the two above: border width, border colour, background, font size, text
// colour, radius, font family.
QString templateWhite()
{
    return QStringLiteral("QLineEdit{ font:%4px; color: %5 ;border-radius:%6px; font-family:%7;}")
        + kGap
        + QStringLiteral(
            "QLineEdit{border-width:%1px;border-style:solid;border-color:%2;background:%3; }");
}

QString templateBoxed()
{
    return QStringLiteral("QLineEdit{ border:%1px solid %2;background:rgba(255,255,255,255);font:%"
                          "3px; color: %4; font-family:%5;}");
}

QString number(int value)
{
    return QString::number(value);
}

QString skin(const char *base, const char *file)
{
    return KxClient::skinPath(QString::fromLatin1(base), QString::fromLatin1(file));
}

// What a kind leaves unset has a meaning in applyStyle: an empty buttonImage leaves the button's
// picture alone, and a null placeholder clears the placeholder text.
struct KindStyle
{
    QString sheet;
    QString buttonImage;
    QSize button;
    int fieldHeight = 0;
    int rightMargin = 0;
    QMargins textMargins;
    const char *placeholder = nullptr;
};

// The image-border rule of a kind, filled for its borders, picture and font.
QString imageSheet(int l, int t, int r, int b, const QString &image, int font, const char *color)
{
    using KxClient::scaled;
    // All values go into one arg call, which fills the markers in a single pass. With chained
    // calls, a percent sign and digit inside the picture path could be taken for a marker.
    return templateImage().arg(number(scaled(l)), number(scaled(t)), number(scaled(r)),
        number(scaled(b)), image, number(scaled(font)), QString::fromLatin1(color),
        KxClient::skinStyle()->getFontName());
}

// Fills the style for a kind and returns false for an unknown one, whose style must not be
// applied. dropDownOpen matters for kind 0 alone, where it selects the field's picture.
bool styleOf(int kind, bool dropDownOpen, KindStyle &style)
{
    using KxClient::scaled;
    CSkinStyle *skinStyle = KxClient::skinStyle();
    const QString font = skinStyle->getFontName();
    const bool dark = CSkinStyle::isDarkColor(skinStyle->getSkinColor());
    const QMargins plainMargins(0, scaled(1), scaled(2), scaled(1));
    const QMargins searchMargins(scaled(12), scaled(1), scaled(30), scaled(1));
    style.textMargins = plainMargins;
    switch (kind) {
    case 0:
        style.sheet = imageSheet(8, 4, 26, 4,
            skin(":/Login", dropDownOpen ? "/login/input_name2.png" : "/login/input_name.png"), 13,
            "rgb(126,126,126)");
        style.button = QSize(scaled(29), scaled(31));
        style.fieldHeight = scaled(31);
        return true;
    case 1:
        style.sheet = imageSheet(
            8, 3, 26, 3, skin(":/Login", "/login/input_password.png"), 13, "rgb(126,126,126)");
        style.fieldHeight = scaled(29);
        return true;
    case 2: {
        const QColor skinColor = skinStyle->getSkinQColor();
        // Darkens the skin colour by a fixed amount per channel, with alpha 50. The floor of 0
        // keeps the channels in QColor's range: a skin of (200, 180, 210) gives (30, 30, 0), where
        // blue would otherwise be -10.
        const QColor background(std::max(skinColor.red() - 170, 0),
            std::max(skinColor.green() - 150, 0), std::max(skinColor.blue() - 220, 0), 50);
        style.sheet = templateColour().arg(number(scaled(15)), number(scaled(4)),
            number(scaled(15)), number(scaled(4)), CSkinStyle::toRgbaString(background),
            number(scaled(12)), dark ? QStringLiteral("#8cbce4") : QStringLiteral("#303030"),
            number(scaled(15)), font);
        style.buttonImage = skin(":/Main", "/main/search.png");
        style.button = QSize(scaled(15), scaled(15));
        style.fieldHeight = scaled(30);
        style.rightMargin = scaled(12);
        style.textMargins = searchMargins;
        style.placeholder = "IDS_SEARCH_COTACTS_GROUP_ORGANZIATION";
        return true;
    }
    case 3:
        style.sheet
            = imageSheet(20, 4, 20, 4, skin(":/Main", "/main/edit_bg.png"), 12, "rgb(126,126,126)");
        style.fieldHeight = scaled(30);
        return true;
    case 4:
    case 5:
        // Kinds 4 and 5 differ in one point: the border of 4 is one pixel whatever the scale,
        // while that of 5 is scaled.
        style.sheet = templateBoxed().arg(number(kind == 4 ? 1 : scaled(1)),
            QStringLiteral("rgb(203,216,224)"), number(scaled(12)), QStringLiteral("rgb(0,0,0)"),
            font);
        style.button = QSize(scaled(16), scaled(16));
        style.fieldHeight = scaled(30);
        return true;
    case 6:
        style.sheet = imageSheet(
            7, 4, 7, 4, skin(":/Main", "/main/newgroup_search_edit_bg.png"), 12, "rgb(53,53,53)");
        style.button = QSize(scaled(16), scaled(16));
        style.fieldHeight = scaled(31);
        style.placeholder = "IDS_SEARCH_COTACTS_ORGANZIATION";
        return true;
    case 7:
        style.sheet = templateWhite().arg(number(scaled(1)), QStringLiteral("rgb(206,210,216)"),
            QStringLiteral("rgba(255,255,255,255)"), number(scaled(12)),
            dark ? QStringLiteral("#666666") : QStringLiteral("#303030"), number(scaled(15)), font);
        style.buttonImage = skin(":/Main", "/main/user_add.png");
        style.button = QSize(scaled(13), scaled(15));
        style.fieldHeight = scaled(30);
        style.rightMargin = scaled(12);
        style.textMargins = searchMargins;
        style.placeholder = "IDS_INPUT_SEARCHKEY";
        return true;
    default:
        return false;
    }
}

} // namespace

CKxInputEdit::CKxInputEdit(QWidget *parent, int kind)
    : CKxSearch(parent)
    , m_nKind(kind)
{
    connect(m_pButton, &QAbstractButton::clicked, this, &CKxInputEdit::onClickButton);
    m_accountNames.clear();
    m_bDropDownOpen = false;
    // Comes last because styling reads the open flag, which must have its value by then.
    applyStyle(true);
}

// Creates the pop-up on first use and returns the same one afterwards. Code that only wants to
// know whether it exists tests m_pPopup instead, since calling this would create it.
CKxTreeDialog *CKxInputEdit::popup() const
{
    if (m_pPopup)
        return m_pPopup;
    auto *self = const_cast<CKxInputEdit *>(this);
    m_pPopup = new CKxTreeDialog(self);
    m_pPopup->setBgImage(skin(":/Login", "/login/menu.png"));
    CKxTreelist *list = m_pPopup->getTreelist();
    list->setMouseHoverRowChange(true);
    connect(list, &CKxTreelist::mouseRelease, self, &CKxInputEdit::doneCompletion);
    connect(list, &CKxTreelist::contactsExClicked, self, &CKxInputEdit::closeItem);
    m_pPopup->installEventFilter(self);
    // Keys go to the list, which has the focus while the pop-up is open.
    list->installEventFilter(self);
    return m_pPopup;
}

CKxInputEdit::~CKxInputEdit()
{
    m_accountNames.clear();
}

void CKxInputEdit::UpdateSkinColors()
{
    // The placeholder is left out so that a text the owner has set since construction survives a
    // change of skin.
    applyStyle(false);
}

void CKxInputEdit::applyStyle(bool withPlaceholder)
{
    KindStyle style;
    if (!styleOf(m_nKind, m_bDropDownOpen, style))
        return;
    setStyleSheet(style.sheet);
    SetButtonSize(style.button);
    SetEditHeight(style.fieldHeight);
    SetButtonRightMargin(style.rightMargin);
    setTextMargins(style.textMargins);
    if (!style.buttonImage.isEmpty())
        SetButtonImage(VL_BTN_NORMAL, style.buttonImage, 0);
    // Kind 0 gets its arrow pictures and button style from restyleDropDown, which keeps the
    // current open state across a change of skin. Kind 1 gets no button style.
    if (m_nKind == 0)
        restyleDropDown(m_bDropDownOpen);
    else if (m_nKind != 1)
        ApplyButtonStyle();
    if (withPlaceholder)
        setPlaceholderText(style.placeholder
                ? Localizer::GetInstance()->Translate(QString::fromLatin1(style.placeholder))
                : QString());
}

void CKxInputEdit::restyleDropDown(bool open)
{
    // Stored before the kind is tested, so the flag is right for other kinds too. onClickButton
    // reads it to decide between opening and closing.
    m_bDropDownOpen = open;
    if (m_nKind != 0)
        return;
    KindStyle style;
    styleOf(0, open, style);
    setStyleSheet(style.sheet);
    if (open) {
        SetButtonImage(VL_BTN_NORMAL, skin(":/Login", "/login/arrow_up2.png"), 0);
        SetButtonImage(VL_BTN_HOVER, skin(":/Login", "/login/arrow_up2.png"), 0);
    } else {
        SetButtonImage(VL_BTN_NORMAL, skin(":/Login", "/login/arrow_down2.png"), 0);
        SetButtonImage(VL_BTN_HOVER, skin(":/Login", "/login/arrow_down2_mo.png"), 0);
    }
    ApplyButtonStyle();
}

// Height for up to seven rows; further names have to be scrolled to. At factor 1, one name gives
// 24 + 4 + 20 = 48, three give 72 + 4 + 40 = 116, and ten give 168 + 4 + 40 = 212. A row is cut to
// whole pixels before it is multiplied, so the 24 here must stay in step with the row height set
// in fillDropDown.
int CKxInputEdit::dropDownHeight(int count, double factor)
{
    const auto f = [factor](int pixels) { return int(pixels * factor); };
    if (count <= 0)
        return 0;
    const int rows = std::min(count, 7);
    const int extra = count == 1 ? f(20) : count == 2 ? f(30) : f(40);
    return f(24) * rows + f(4) + extra;
}

void CKxInputEdit::fillDropDown(const QStringList &names)
{
    if (names.isEmpty())
        return;
    // doneCompletion and closeItem turn a row number into a name through this list, so rows must
    // be built in its order.
    m_accountNames = names;
    CKxTreeDialog *dropDown = popup();
    CKxTreelist *list = dropDown->getTreelist();
    CTreeModel *model = list->treeModel();
    // Painting is off while the rows are replaced, so a half-filled list is not seen. A return
    // added before it is turned on again would leave the pop-up frozen.
    dropDown->setUpdatesEnabled(false);
    model->removeRows(0, model->rowCount(QModelIndex()), QModelIndex());

    setTreelistItemMarginRight(list, 3);
    CIMVCardModel *cards = CIMModels::GetInstance()->getVCardModel();
    QImage *deleteButton = KxClient::imageCache()->getImage(CImageCache::LoginDeleteButton);
    using KxClient::scaled;
    for (int row = 0; row < names.size(); ++row) {
        const QString &name = names.at(row);
        QString photoPath;
        if (cards) {
            // The card is owned here and freed at the end of the block, so the photo path is
            // copied out first. Without a card the path stays empty.
            std::unique_ptr<CIMVCardParam> card(cards->getUserVCardInfo(name, false));
            if (card)
                photoPath = card->photo();
        }
        CTreeItemInfo info;
        info.m_jid = name;
        info.m_name = name;
        getUserHeadPhoto(getHeadPhotoMutex(), name, 20, photoPath, false, info.m_headPhoto,
            info.m_userDefineHeadPhoto);
        info.m_imageButton = deleteButton;
        info.m_imageButtonHover = deleteButton;
        info.m_style.rowHeight = scaled(24);
        info.m_style.selectRowHeight = 0;
        info.m_style.indentation = scaled(1);
        info.m_style.textPixelSize = scaled(12);
        info.m_style.detailPixelSize = 0;
        CKxTreeListData *data = createTreeListData(20, &info);
        // The data is made first, so a failure there inserts no row. If either step fails, no row
        // has taken the data over and it has to be deleted here.
        if (!data || !model->insertRows(row, 1, QModelIndex())) {
            qCWarning(lcKxMainWindow) << "the saved login" << name << "has no row in the list";
            CKxTreeListItem::deleteListItemData(data);
            continue;
        }
        setRowItemData(model, data, row, QModelIndex());
    }

    dropDown->setUpdatesEnabled(true);
    // Fixed: the list's own minimum would make a short drop-down taller than its rows.
    dropDown->setFixedSize(width() - 1, dropDownHeight(names.size(), KxClient::uiFactor()));
    // The pop-up starts one pixel above the field's lower edge so that the two overlap: under a
    // field 31 pixels high it begins at 30.
    dropDown->move(mapToGlobal(QPoint(0, height() - 1)));
    list->setFocus();
    dropDown->show();
}

void CKxInputEdit::closeDropDown()
{
    setFocus();
    // Tests the member instead of calling popup(), which would create a pop-up just to hide it.
    if (m_pPopup)
        m_pPopup->hide();
    restyleDropDown(false);
}

void CKxInputEdit::onClickButton()
{
    if (m_nKind == 0) {
        if (m_bDropDownOpen) {
            closeDropDown();
        } else {
            QStringList names;
            if (CAccountManager *accounts = CIMModels::GetInstance()->getAccountManager()) {
                QList<CLoginAccountItem *> saved;
                accounts->getAllLoginAccounts(saved);
                // The account manager hands over the items, so each one is deleted once its name
                // is copied. A null entry is skipped, and deleting it does nothing.
                for (CLoginAccountItem *item : saved) {
                    if (item)
                        names << item->m_strLoginName;
                    delete item;
                }
            }
            // With no saved logins the field keeps its closed look and no pop-up is made.
            if (!names.isEmpty()) {
                restyleDropDown(true);
                fillDropDown(names);
            }
        }
    }
    // Sent for each kind and each click, so for kind 0 a listener also hears it when the list
    // merely opens or closes.
    emit searchText(text());
}

// Needs an existing pop-up: the list's mouse release and the Enter key in eventFilter both start
// from one. With no valid current row, or if the login is no longer stored, the list just closes
// and the text stays as it was.
void CKxInputEdit::doneCompletion()
{
    m_pPopup->hide();
    setFocus();
    const QModelIndex index = m_pPopup->getTreelist()->currentIndex();
    if (index.isValid() && index.row() < m_accountNames.size() && m_nKind == 0) {
        CAccountManager *accounts = CIMModels::GetInstance()->getAccountManager();
        std::unique_ptr<CLoginAccountItem> item(
            accounts ? accounts->getLoginAccount(m_accountNames.at(index.row())) : nullptr);
        if (item) {
            setText(item->m_strLoginName);
            // The item is freed when this block ends, so a receiver may use the pointer only
            // during the signal and must copy what it wants to keep.
            emit changeUserAccount(item.get());
        }
    }
    restyleDropDown(false);
}

void CKxInputEdit::closeItem(const QModelIndex &index)
{
    if (m_nKind != 0 || !index.isValid() || index.row() >= m_accountNames.size())
        return;
    // The login is removed from the store, while the rows and m_accountNames stay as they are.
    // Closing is enough, because the next click on the button reads the names afresh.
    if (CAccountManager *accounts = CIMModels::GetInstance()->getAccountManager())
        accounts->removeLoginAccount(m_accountNames.at(index.row()));
    closeDropDown();
}

void CKxInputEdit::styleItemLabel(QWidget *item, const char *color)
{
    if (!item)
        return;
    auto *label = item->findChild<QLabel *>(QStringLiteral("listwidget_item_label"));
    if (!label)
        return;
    label->setStyleSheet(
        QStringLiteral("QLabel { font-size:%1px;color:%2; }")
            .arg(number(KxClient::skinStyle()->getFontSize()), QString::fromLatin1(color)));
}

void CKxInputEdit::slot_listWidgetItemEnter(QWidget *item)
{
    styleItemLabel(item, "rgb(255,255,255)");
}

void CKxInputEdit::slot_listWidgetItemLeave(QWidget *item)
{
    styleItemLabel(item, "rgb(127,127,127)");
}

bool CKxInputEdit::eventFilter(QObject *watched, QEvent *event)
{
    // The field watches itself from before its pop-up exists.
    const bool fromPopup = m_pPopup && watched == m_pPopup;
    if (!fromPopup && (!m_pPopup || watched != m_pPopup->getTreelist()))
        return CKxSearch::eventFilter(watched, event);
    if (event->type() == QEvent::MouseButtonPress && fromPopup) {
        // The button's rectangle is put in screen coordinates to match the cursor position. A
        // press on the button is left to its own click, which closes the list through
        // onClickButton; closing here as well would clear the open flag, and that click would open
        // the list again.
        const QRect button(m_pButton->mapToGlobal(QPoint(0, 0)), m_pButton->size());
        if (button.contains(QCursor::pos()))
            return false;
        closeDropDown();
        return true;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        doneCompletion();
        closeDropDown();
        return true;
    case Qt::Key_Escape:
        closeDropDown();
        return true;
    // Not consumed, so the list itself moves its current row, which doneCompletion reads when
    // Enter follows.
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        return false;
    // sendEvent delivers before it returns and does not take ownership, so a copy on the stack is
    // enough. The field gets the key first, and closeDropDown then gives it the focus for the keys
    // that follow.
    default: {
        // Typing goes on in the field; the list closes.
        QKeyEvent copy(key->type(), key->key(), key->modifiers(), key->text(), key->isAutoRepeat(),
            ushort(key->count()));
        QApplication::sendEvent(this, &copy);
        closeDropDown();
        return false;
    }
    }
}
