// The selection of the member picker: picks and removals row by row, whole contact groups and
// departments as one batch, the selected list, the check marks and the once-a-second upkeep of
// the rows in view.
#include "dialogs/CMemberPickerDialog.h"

#include "controls/CKxTreeListData.h"
#include "controls/CKxTreeListItem.h"
#include "controls/CKxTreelist.h"
#include "controls/CTreeModel.h"
#include "dialogs/DialogsLog.h"
#include "directory/org/CIMOrgModel.h"
#include "directory/org/CIMVCardModel.h"
#include "directory/types/CIMOrgEvents.h"
#include "directory/types/CIMOrgUserParam.h"
#include "foundation/CUIPushButton.h"
#include "mainwindow/CKxContactsController.h"
#include "mainwindow/CKxOrganizationController.h"
#include "mainwindow/CKxRosterSearchEdit.h"
#include "mainwindow/TreeListHelpers.h"
#include "models/hub/CIMModels.h"
#include "models/people/CIMGroupModel.h"
#include "models/people/CIMRosterModel.h"
#include "runtime/CIMAskerId.h"
#include "store/CUserAccount.h"

#include <QLabel>

#include <memory>

namespace {

// The row kinds the picker acts on.
constexpr int kDepartmentRow = 6;
constexpr int kOrgUserRow = 7;
constexpr int kContactGroupRow = 13;
constexpr int kContactRow = 14;

CKxTreeListData *rowData(const QModelIndex &index)
{
    return index.isValid() ? CKxTreeListItem::listItemData(index.data()) : nullptr;
}

bool isPersonRow(const CKxTreeListData *data)
{
    return data && (data->getDataType() == kOrgUserRow || data->getDataType() == kContactRow);
}

void repaintRow(const QModelIndex &index)
{
    if (auto *model = qobject_cast<CTreeModel *>(const_cast<QAbstractItemModel *>(index.model())))
        model->setDataChange(index);
}

QString ownUserId()
{
    const CUserAccount *account = CIMModels::GetInstance()->getUserAccount();
    return account ? account->getUserId() : QString();
}

CIMVCardModel *cards()
{
    return CIMModels::GetInstance()->getVCardModel();
}

} // namespace

// QMap iterates in key order, so the ids come out sorted whatever the order of picking: picked as
// c, a, b they are returned as a, b, c. The result is a copy, which lets applyMemberBatch pass it
// to SetSelectedMembers while that clears m_mapSelected.
QVector<QString> CMemberPickerDialog::selectedIds() const
{
    QVector<QString> ids;
    ids.reserve(m_mapSelected.size());
    for (auto it = m_mapSelected.constBegin(); it != m_mapSelected.constEnd(); ++it)
        ids.append(it.key());
    return ids;
}

// Removes a selected person or adds one who is not, judged by m_mapSelected and not by the row's
// own check mark, which can lag behind until syncVisibleCheckMarks runs. The row, the selected
// list and the map are changed first, then syncCheckedSets passes the new map on.
void CMemberPickerDialog::toggleMember(const QModelIndex &index)
{
    if (CKxTreeListData *data = rowData(index)) {
        // Copied before anything changes: when the click came from the selected list, the row
        // removed below can be the one data belongs to.
        const QString id = data->getJID();
        const int kind = data->getDataType();
        if (m_mapSelected.contains(id)) {
            data->setCheck(false);
            repaintRow(index);
            CTreeModel *selected = m_pSelectedList->treeModel();
            // The row is looked up by id, since index may belong to another list. The walk stops
            // right after the removal, so no row number shifted by it is used.
            for (int row = selected->rowCount() - 1; row >= 0; --row) {
                const QModelIndex at = selected->index(row, 0);
                const CKxTreeListData *rowOf = rowData(at);
                if (rowOf && rowOf->getJID() == id) {
                    m_pSelContactsCtrl->removeIndex(at);
                    break;
                }
            }
            m_mapSelected.remove(id);
            if (kind == kContactRow)
                m_pContactsCtrl->updateContactItem(id, false);
            else if (kind == kOrgUserRow)
                m_pOrgCtrl->setUserChecked(id, false);
        } else {
            if (CIMRosterItem::IsOutUser(id)) {
                if (m_behaviour.refuseOutsideUsers)
                    showWarning(translated("IDS_WARNING_CANNOT_ADDGROUPMEMBER"));
                return;
            }
            data->setCheck(true);
            repaintRow(index);
            if (kind == kContactRow) {
                m_pSelContactsCtrl->addContact(id, QModelIndex());
            } else if (kind == kOrgUserRow) {
                // The record of the list the person was clicked in travels with the row.
                const auto *record = static_cast<const CIMOrgUserParam *>(data->getUserData());
                if (record) {
                    // getUserVCardInfo hands over an object the caller must delete, hence the
                    // unique_ptr; card can be null.
                    const std::unique_ptr<CIMVCardParam> card(
                        cards() ? cards()->getUserVCardInfo(id, false) : nullptr);
                    m_pSelOrgCtrl->appendUserItem(
                        new CIMOrgUserParam(*record), card.get(), QModelIndex(), false);
                }
            }
            m_mapSelected.insert(id, id);
        }
    }
    syncCheckedSets();
    updateMemberCount();
}

// Changes the map first and then rebuilds the selected list once through SetSelectedMembers,
// instead of searching the list per person as toggleMember does. Adding leaves ids already
// selected as they are, and removing an id that is not selected does nothing.
void CMemberPickerDialog::applyMemberBatch(const QMap<QString, QString> &batch, bool add)
{
    if (batch.isEmpty())
        return;
    bool refused = false;
    for (auto it = batch.constBegin(); it != batch.constEnd(); ++it) {
        if (!add) {
            m_mapSelected.remove(it.key());
        } else if (!m_mapSelected.contains(it.key())) {
            // With refuseOutsideUsers set, an outside user does not stop the batch: of ten new
            // people with two outside, eight are added and one message follows at the end.
            if (m_behaviour.refuseOutsideUsers && CIMRosterItem::IsOutUser(it.key()))
                refused = true;
            else
                m_mapSelected.insert(it.key(), it.value());
        }
    }
    SetSelectedMembers(selectedIds(), false);
    if (refused)
        showWarning(translated("IDS_WARNING_CANNOT_ADDGROUPMEMBER_SOMEONE"));
}

// Replaces the whole selection: all rows go, then createContactItem makes one for each id,
// including people first picked from the organization. An id given twice would get two rows but
// one entry in the map, so ids must hold each person once.
void CMemberPickerDialog::SetSelectedMembers(const QVector<QString> &ids, bool expandContacts)
{
    m_listPhotoPending.clear();
    m_mapSelected.clear();
    // The directory records of rows picked one by one go with their rows.
    m_pSelOrgCtrl->clearRoot();
    m_pSelContactsCtrl->clearRoot();
    CIMVCardModel *model = cards();
    for (const QString &id : ids) {
        m_mapSelected.insert(id, id);
        std::unique_ptr<CIMVCardParam> card(model ? model->getUserVCardInfo(id, false) : nullptr);
        CIMRosterItem item;
        item.setUID(id);
        item.setName(card && !card->cn().isEmpty() ? card->cn() : id);
        // Drawn without the photo now; fetched once its row comes into view. A person without
        // a card is fetched then too (checkVisibleRows): a department of a thousand is not a
        // thousand requests at once.
        if (card) {
            card->setPhoto(QString());
            m_listPhotoPending.append(id);
        }
        m_pSelContactsCtrl->createContactItem(
            -1, &item, card.get(), QModelIndex(), CKxBasicController::INSERT_ROW);
    }
    syncCheckedSets();
    if (!m_mapSelected.isEmpty() && expandContacts)
        m_pContactsCtrl->expandItem(QModelIndex(), false);
    updateMemberCount();
}

// Passes the whole map, not the change, to the contacts, organization and search controllers, so
// the order of earlier picks does not matter. toggleMember and SetSelectedMembers both call it
// after they change the map.
void CMemberPickerDialog::syncCheckedSets()
{
    const QMap<QString, QString> checked = m_mapSelected;
    m_pContactsCtrl->setPreselectedItems(checked);
    m_pOrgCtrl->setPreselectedItems(checked);
    if (CKxContactsController *results = m_pSearchEdit->contactsController())
        results->setPreselectedItems(checked);
    if (CKxOrganizationController *results = m_pSearchEdit->organizationController())
        results->setPreselectedItems(checked);
}

void CMemberPickerDialog::updateMemberCount()
{
    const bool any = !m_mapSelected.isEmpty();
    if (m_pOkButton) {
        m_pOkButton->setEnabled(any);
        const int type = any ? 0 : 1;
        // The skin is applied again just when the type flips between 0 (someone selected) and 1
        // (nobody), so going from 4 people to 5 leaves the style alone.
        if (type != m_nOkButtonType) {
            m_nOkButtonType = type;
            m_pOkButton->setColorType(type);
            m_pOkButton->ApplySkinColors();
        }
    }
    m_pCountLabel->setText(
        QStringLiteral("( %1%2 )")
            .arg(QString::number(m_mapSelected.size()), translated("IDS_NEWGROUPDAILOG_COUNT")));
}

QTreeView *CMemberPickerDialog::visibleSourceList() const
{
    for (CKxTreelist *list : { m_pContactsList, m_pOrgList, m_pSearchList })
        if (list->isVisible())
            return list;
    return nullptr;
}

bool CMemberPickerDialog::isSourceList(QTreeView *view) const
{
    return view == m_pContactsList || view == m_pOrgList || view == m_pSearchList;
}

// Brings the check marks in line with m_mapSelected and writes only to person rows that differ, so
// an unchanged row costs no repaint. Group and department rows are skipped, as their ids are not
// people.
void CMemberPickerDialog::syncVisibleCheckMarks(
    QTreeView *view, const std::vector<QModelIndex> &indexes)
{
    if (!view)
        return;
    for (const QModelIndex &index : indexes) {
        CKxTreeListData *data = rowData(index);
        if (!isPersonRow(data))
            continue;
        const QString id = data->getJID();
        const bool selected = m_mapSelected.contains(id);
        if (selected == data->getCheck())
            continue;
        data->setCheck(selected);
        if (!selected) {
            if (data->getDataType() == kContactRow)
                m_pContactsCtrl->updateContactItem(id, false);
            else
                m_pOrgCtrl->setUserChecked(id, false);
        }
        repaintRow(index);
    }
}

// Called from the timer, so it returns at once while the same rows are in view. A changed
// selection alone does not count as a change of rows, which is why onRemoveSelectedClick calls
// syncVisibleCheckMarks itself.
void CMemberPickerDialog::checkVisibleRows(QTreeView *view)
{
    if (!view)
        return;
    const std::vector<QModelIndex> rows = getVisibleIndexes(view);
    // Persistent indexes follow their rows when others are inserted or removed and turn invalid
    // when their own row goes, so a rebuilt list does not match the remembered one and is examined
    // again.
    std::vector<QPersistentModelIndex> &seen = m_seenRows[view];
    // The sizes are compared first because std::equal reads as many elements from seen as rows
    // has.
    if (seen.size() == rows.size() && std::equal(rows.begin(), rows.end(), seen.begin()))
        return;
    seen.assign(rows.begin(), rows.end());
    if (isSourceList(view))
        syncVisibleCheckMarks(view, rows);
    CIMVCardModel *model = cards();
    if (!model)
        return;
    for (const QModelIndex &index : rows) {
        const CKxTreeListData *data = rowData(index);
        if (!isPersonRow(data))
            continue;
        const QString id = data->getJID();
        const std::unique_ptr<CIMVCardParam> card(model->getUserVCardInfo(id, false));
        // Two reasons to fetch: no card at all, or a card drawn without its photo. removeOne is
        // true just the first time, so scrolling such a person out and back asks once, while a
        // missing card is asked for again at each change of view until it is there.
        if (!card) {
            model->fetchUserVCardInfo(id);
        } else if (m_listPhotoPending.removeOne(id)) {
            model->fetchUserVCardInfo(id);
        }
    }
}

void CMemberPickerDialog::slot_timerUpdateCheckMember()
{
    if (!isVisible())
        return;
    checkVisibleRows(visibleSourceList());
    checkVisibleRows(m_pSelectedList);
}

void CMemberPickerDialog::refreshUserRows(const QString &uid)
{
    if (m_pSearchList->isVisible())
        m_pSearchEdit->updateUserItem(uid, 0);
    if (m_pOrgList->isVisible())
        m_pOrgCtrl->refreshUser(uid);
    if (m_pSelectedList->isVisible() && cards()) {
        const std::unique_ptr<CIMVCardParam> card(cards()->getUserVCardInfo(uid, false));
        if (card)
            m_pSelOrgCtrl->updateUserItem(card.get(), QModelIndex(), false, nullptr);
    }
}

void CMemberPickerDialog::onRemoveSelectedClick(const QModelIndex &index)
{
    const CKxTreeListData *data = rowData(index);
    if (data && data->getJID() == ownUserId())
        return;
    toggleMember(index);
    // index may be gone after the toggle, and toggleMember updates just the controller matching
    // the clicked row's kind. The list in view can be of the other kind, so its marks are matched
    // to the map here.
    if (QTreeView *source = visibleSourceList())
        syncVisibleCheckMarks(source, getVisibleIndexes(source));
}

void CMemberPickerDialog::listContactsClick(const QModelIndex &index)
{
    const CKxTreeListData *data = rowData(index);
    if (data && data->getDataType() == kContactGroupRow)
        m_pContactsCtrl->itemActivated(index);
    else
        toggleMember(index);
}

void CMemberPickerDialog::listContactsRClick(const QModelIndex &index)
{
    const CKxTreeListData *data = rowData(index);
    if (data && data->getDataType() == kContactRow)
        showRowMenu(index);
}

void CMemberPickerDialog::listContactsGroupCheckboxClick(const QModelIndex &index)
{
    const CKxTreeListData *data = rowData(index);
    if (!data)
        return;
    if (data->getDataType() == kContactRow) {
        toggleMember(index);
        return;
    }
    if (data->getDataType() != kContactGroupRow)
        return;
    // The row already carries the state after the click: checked means add the members, unchecked
    // means remove them.
    const bool checked = data->getCheck();
    QStringList members;
    m_pContactsCtrl->getGroupContacts(members, data->getJID().toInt(), checked);
    // Adding to a group, its members are already in.
    CIMGroupModel *groups = CIMModels::GetInstance()->GetGroupModel();
    const bool skipMembers = !m_bCreate && !m_strGroupId.isEmpty() && groups;
    QMap<QString, QString> batch;
    for (const QString &id : qAsConst(members)) {
        CTeamMemberParam member;
        if (skipMembers && groups->findGroupMember(m_strGroupId, id, member))
            continue;
        batch.insert(id, id);
    }
    applyMemberBatch(batch, checked);
}

void CMemberPickerDialog::listOrgClick(const QModelIndex &index)
{
    m_pOrgCtrl->itemActivated(index);
    const CKxTreeListData *data = rowData(index);
    if (data && data->getDataType() == kOrgUserRow)
        toggleMember(index);
}

void CMemberPickerDialog::listOrgRClick(const QModelIndex &index)
{
    const CKxTreeListData *data = rowData(index);
    if (data && data->getDataType() == kOrgUserRow)
        showRowMenu(index);
}

void CMemberPickerDialog::listOrgCheckboxClick(const QModelIndex &index)
{
    const CKxTreeListData *data = rowData(index);
    if (data && data->getDataType() == kDepartmentRow)
        departmentChecked(index);
}

// Asks the directory for the people of the department; the selection itself changes later, when
// applyDepartmentAnswer gets the reply. The check state is kept with the request, since the row
// may have been clicked again by then.
void CMemberPickerDialog::departmentChecked(const QModelIndex &index)
{
    CKxTreeListData *data = rowData(index);
    CIMOrgModel *directory = CIMModels::GetInstance()->GetOrgModel();
    if (!data || !directory)
        return;
    const QString department = data->getJID();
    const bool checked = data->getCheck();
    if (checked) {
        // If MaxMembers were 500 and 480 were selected, a department of 20 would pass and one of
        // 21 would be refused. When the total is not known, the request goes out.
        int total = 0;
        if (directory->getDeptTotalMemberCount(department, total)
            && m_mapSelected.size() + total > MaxMembers) {
            data->setCheck(false);
            m_pOrgCtrl->updateTreeList(index);
            showWarning(translated("IDS_ADDGROUP_MEMBER_COUNT_ERROR"));
            return;
        }
    }
    // Only the number travels with the request; the answer is matched against this window's.
    const CIMAskerId request;
    // Entered before the request is sent, so that an answer finds it however soon it comes; taken
    // out again if the request fails.
    m_deptRequests.insert(request.value(), { department, checked });
    if (!directory->fetchDeptAllUsers(department, request.toParam())) {
        m_deptRequests.remove(request.value());
        qCWarning(lcKxDialogs) << "the people of department" << department
                               << "could not be asked for";
    }
    // A picker without a name area gives null. The department's name fills just an empty field and
    // is cleared only if it still stands there unchanged, so a name typed by the user survives.
    if (CKxInputEdit *name = nameEdit()) {
        const QString departmentName = data->getText();
        if (checked && name->text().isEmpty())
            name->setText(departmentName);
        else if (!checked && name->text() == departmentName)
            name->clear();
    }
}

// The number sent by departmentChecked picks the request. An answer whose number this window did
// not send, or has already handled, finds nothing and is dropped.
void CMemberPickerDialog::applyDepartmentAnswer(CIMEvent *event)
{
    const auto *answer = eventAs<CIMOrgGetAllUserListEvent>(event);
    if (!answer)
        return;
    const auto found = m_deptRequests.find(CIMAskerId::fromParam(answer->getUserParam()));
    if (found == m_deptRequests.end())
        return;
    // Copied because erase destroys the entry found points to.
    const DeptMembersRequest request = found.value();
    m_deptRequests.erase(found);

    QMap<QString, QString> users;
    QStringList rows;
    for (const CIMOrgUserParam &user : answer->getOrgUserList()) {
        users.insert(user.uid(), user.uid());
        rows.append(user.uid());
    }
    QMap<QString, QString> departments;
    for (const CIMOrgDeptParam &dept : answer->getOrgDeptList()) {
        rows.append(dept.departmentNumber());
        departments.insert(dept.departmentNumber(), dept.departmentNumber());
    }
    m_pOrgCtrl->setUsersChecked(rows, request.checked);
    if (request.checked) {
        m_pOrgCtrl->addCheckedItems(departments);
    } else {
        m_pOrgCtrl->removeCheckedItems(departments);
        m_pOrgCtrl->setUserChecked(request.departmentId, false);
    }
    // Comes after the tree's marks: it changes the selection, and returns without doing anything
    // if the department has no people.
    applyMemberBatch(users, request.checked);
}

void CMemberPickerDialog::listSearchClick(const QModelIndex &index)
{
    const CKxTreeListData *data = rowData(index);
    if (data && (data->getJID() == contactsTitleJid() || data->getJID() == organizationTitleJid()))
        return;
    toggleMember(index);
}
