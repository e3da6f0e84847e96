/*
 * Shows a short list of group members beside a text input and reports the chosen one, while the
 * keyboard focus stays elsewhere. updateMemberList fills the rows and sets the height, so it
 * belongs before popupAt, which uses that height to place the window. Mouse and keyboard share one
 * path: selectCurrent passes the current row to listClick, which emits the signal and hides the
 * picker. A static pointer names the picker whose application-wide event filter is active, and
 * startWatching and stopWatching keep the pointer and the filter in step.
 */
#include "dialogs/CAtGroupMemberDialog.h"

#include "controls/CKxTreeListData.h"
#include "controls/CKxTreeListItem.h"
#include "controls/CKxTreelist.h"
#include "controls/CKxTreelistDelegate.h"
#include "controls/CTreeModel.h"
#include "dialogs/GroupMemberSearch.h"
#include "foundation/CSkinStyle.h"
#include "foundation/ClientGlobals.h"
#include "foundation/Localizer.h"
#include "models/hub/CIMModels.h"
#include "store/CUserAccount.h"

#include <QApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QVBoxLayout>

// Null while no picker watches. It is set and cleared together with the filter on qApp.
CAtGroupMemberDialog *CAtGroupMemberDialog::s_pPopupWidget = nullptr;

namespace {

constexpr int kVisibleRows = 6;
// The row kind of a group member.
constexpr int kMemberRowKind = 3;

int scaled(int size)
{
    // Cuts the fraction off rather than rounding: 159 at a factor of 1.25 is 198.75 and becomes
    // 198.
    return int(size * KxClient::uiFactor());
}

} // namespace

CAtGroupMemberDialog::CAtGroupMemberDialog(QWidget *parent)
    : CKxTreeDialog(parent)
{
    setPopupStyle(false);
    // The window, its list and the act of showing it must each leave the focus alone. If one of
    // them took it, the input would lose the keys while the user is still typing.
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_ShowWithoutActivating);
    getTreelist()->setFocusPolicy(Qt::NoFocus);
    setBgImage(KxClient::skinPath(QStringLiteral(":/Menu"), QStringLiteral("/menu/menu2.png")));
    const int border = scaled(4);
    bgLeft = border;
    bgTop = border;
    bgRight = border - 1;
    bgBottom = border - 1;
    connect(getTreelist(), &CKxTreelist::mouseRelease, this, &CAtGroupMemberDialog::listClick);
    connect(getTreelist(), &CKxTreelist::mouseMove, this, &CAtGroupMemberDialog::listMove);
    resize(scaled(120), scaled(159));
    const int margin = scaled(8);
    getLayout()->setContentsMargins(margin, margin, margin, margin);
}

CAtGroupMemberDialog::~CAtGroupMemberDialog()
{
    // Clears the static pointer too, which would otherwise be left pointing at a destroyed picker.
    stopWatching();
}

CKxTreeListData *CAtGroupMemberDialog::makeRow(const QString &jid, const QString &text) const
{
    auto *row = new CKxContactsTreeListDataEx;
    row->setDataType(kMemberRowKind);
    row->setJID(jid);
    row->setText(text);
    row->setRowHeight(scaled(20));
    row->setIndentation(0);
    QFont font(CSkinStyle::getFontName());
    font.setPixelSize(scaled(12));
    row->setTextFont(font);
    // Black in every state, so hovering changes the background of a row but not its text.
    for (int state = 0; state < KX_TLS_COUNT; ++state)
        row->setTextColor(QColor(0, 0, 0), state);
    row->setItemBgColor(QColor(255, 251, 204), KX_TLS_HOVER);
    row->setItemBgColor(QColor(255, 251, 204), KX_TLS_EXPAND_HOVER);
    return row;
}

bool CAtGroupMemberDialog::updateMemberList(const QString &key, bool allowAll)
{
    m_strFirstJid.clear();
    if (m_strGroupJid.isEmpty())
        return false;
    CKxTreelist *list = getTreelist();
    CTreeModel *model = list->treeModel();
    // Holds back repainting while the rows are removed, refilled and resized. Every path from here
    // on must reach the matching call that turns updates on again.
    setUpdatesEnabled(false);
    model->removeRows(0, model->rowCount(QModelIndex()), QModelIndex());
    list->treeDelegate()->setItemMarginRight(0);

    QStringList ids, names;
    findGroupMembers(ids, m_strGroupJid, key, true, names, true);
    const CUserAccount *account = CIMModels::GetInstance()->getUserAccount();
    // -1 when there is no account or the user is not among the matches. ids and names are parallel
    // lists, so whatever leaves or enters one must do the same at the same position in the other.
    const int own = account ? ids.indexOf(account->getUserId()) : -1;
    if (own >= 0) {
        ids.removeAt(own);
        names.removeAt(own);
    }
    // Comes after the user's own entry is removed and before the rows are counted, so the extra
    // row is included in n and in the height.
    if (allowAll && key.isEmpty()) {
        ids.prepend(allMembersJid());
        names.prepend(
            Localizer::GetInstance()->Translate(QStringLiteral("IDS_TITLE_AT_ALLMEMBER")));
    }
    const int n = ids.size();
    if (n > 0 && model->insertRows(0, n, QModelIndex())) {
        for (int row = 0; row < n; ++row) {
            const QString text = row == 0
                ? names.at(row)
                : QStringLiteral("%1(%2)").arg(names.at(row), ids.at(row));
            model->setRows(QModelIndex(), row, makeRow(ids.at(row), text));
        }
        m_strFirstJid = ids.first();
    }
    // Six rows at most are shown without scrolling; the 16 are the layout's upper and lower
    // margins of 8. At factor 1, three rows give 76 pixels and ten rows give 136.
    const int height = qMin(n, kVisibleRows) * scaled(20) + scaled(16);
    resize(width(), height);
    setFixedHeight(height);
    setUpdatesEnabled(true);
    // Row 0 holds the first id.
    if (!m_strFirstJid.isEmpty())
        list->setCurrentIndex(model->index(0, 0, QModelIndex()));
    return n > 0;
}

void CAtGroupMemberDialog::popupAt(int x, int y)
{
    const QRect desktop = QGuiApplication::primaryScreen()->virtualGeometry();
    // Flips to the other side of the point instead of sliding along the edge, so the picker does
    // not cover the point. With a desktop 1920 wide and a picker 120 wide, x = 1850 is past 1800
    // and becomes 1730.
    if (x > desktop.width() - width())
        x -= width();
    if (y > desktop.height() - height())
        y -= height();
    move(x, y);
    show();
    startWatching();
}

void CAtGroupMemberDialog::hidePopup()
{
    stopWatching();
    hide();
}

void CAtGroupMemberDialog::startWatching()
{
    // Also true when this picker is already watching: it then stops and starts again, and the
    // filter is still installed once.
    if (s_pPopupWidget)
        s_pPopupWidget->stopWatching();
    qApp->installEventFilter(this);
    s_pPopupWidget = this;
}

void CAtGroupMemberDialog::stopWatching()
{
    if (s_pPopupWidget != this)
        return;
    qApp->removeEventFilter(this);
    s_pPopupWidget = nullptr;
}

bool CAtGroupMemberDialog::isInside(const QPoint &global) const
{
    const QRect frame = frameGeometry();
    // With left at 100 and a width of 120, x counts as inside from 101 to 219.
    return global.x() > frame.left() && global.x() < frame.left() + frame.width()
        && global.y() > frame.top() && global.y() < frame.top() + frame.height();
}

bool CAtGroupMemberDialog::eventFilter(QObject *watched, QEvent *event)
{
    // hidePopup clears the static pointer, so when the same press is offered to the next widget
    // this test fails at once. The press itself is not swallowed and still does its work where it
    // landed.
    if (s_pPopupWidget == this && event->type() == QEvent::MouseButtonPress) {
        auto *press = static_cast<QMouseEvent *>(event);
        // One press reaches the filter once for each widget it is offered to.
        if (watched->isWidgetType() && press->button() == Qt::LeftButton && isVisible()
            && !isInside(press->globalPos()))
            hidePopup();
    }
    return CKxTreeDialog::eventFilter(watched, event);
}

void CAtGroupMemberDialog::listClick(const QModelIndex &index)
{
    const CKxTreeListData *row = CKxTreeListItem::listItemData(index.data(Qt::DisplayRole));
    if (!row)
        return;
    // Id and text are copied out before the signal, as a receiver may refill the list and the row
    // must not be touched after that.
    const QString jid = row->getJID();
    const QString text = row->getText();
    emit clicked(jid, text);
    hidePopup();
}

void CAtGroupMemberDialog::listMove(const QModelIndex &index)
{
    if (index.isValid())
        getTreelist()->setCurrentIndex(index);
}

void CAtGroupMemberDialog::selectCurrent()
{
    listClick(getTreelist()->currentIndex());
}

void CAtGroupMemberDialog::selectNext()
{
    const QModelIndex current = getTreelist()->currentIndex();
    if (!current.isValid())
        return;
    const int last = getTreelist()->treeModel()->rowCount(QModelIndex()) - 1;
    // The last row stays current: with five rows, row 4 gives min(5, 4) = 4.
    const QModelIndex next = current.sibling(qMin(current.row() + 1, last), 0);
    if (next.isValid())
        getTreelist()->setCurrentIndex(next);
}

void CAtGroupMemberDialog::selectPrevious()
{
    const QModelIndex current = getTreelist()->currentIndex();
    if (!current.isValid())
        return;
    const QModelIndex previous = current.sibling(qMax(current.row() - 1, 0), 0);
    if (previous.isValid())
        getTreelist()->setCurrentIndex(previous);
}
