/*
 * Turns history records into tree rows and changes rows that are already there. The GUI side wraps
 * a record and a snapshot of the display settings in a job; the worker takes it up in buildJob,
 * which builds a new row and hands it over, or posts an update back to the GUI thread. Once a
 * record is queued it belongs to the worker, so changes to it must come before queueRecord.
 */
#include "mainwindow/CKxHistoryController.h"

#include "controls/CKxTreeListData.h"
#include "controls/CKxTreeListItem.h"
#include "foundation/CImageCache.h"
#include "foundation/Localizer.h"
#include "mainwindow/CHistoryItemData.h"
#include "mainwindow/TreeItemFactory.h"
#include "models/hub/CIMModels.h"
#include "shell/CAppInstance.h"
#include "store/CUserAccount.h"

namespace {

constexpr int kDividingLine = 53;

void backgrounds(CKxTreeListData *row, const QColor &c, std::initializer_list<int> states)
{
    for (int state : states)
        row->setItemBgColor(c, state);
}

} // namespace

CKxHistoryController::CKxHistoryController(QObject *parent)
    : CKxBasicController(parent)
{
    // Each size is scaled and then cut to a whole pixel: at a factor of 1.25 the row height is 42
    // (from 42.5), the indentation 5, and the text sizes 17 and 15.
    const double f = CAppInstance::GetInstance()->getUIFactor();
    CTreeItemStyle &style = firstStyle();
    style.rowHeight = int(34 * f);
    style.indentation = int(4 * f);
    style.textPixelSize = int(14 * f);
    style.detailPixelSize = int(12 * f);
}

CKxHistoryController::~CKxHistoryController()
{
    // The worker has to stop in this destructor, not in the base's: once this part of the object
    // is gone, a running job would no longer reach the buildJob below.
    stopWorker();
}

bool CKxHistoryController::addItem(CHistoryItemData *record, int row)
{
    if (!record)
        return false;
    // The own id's entry is the user's other device: its name is read here, not on the worker.
    const CUserAccount *account = CIMModels::GetInstance()->getUserAccount();
    // Without the test for an empty id, a record without one would match an account whose id is
    // empty too and get the wrong name.
    if (account && !record->id.isEmpty() && record->id == account->getUserId())
        record->name = Localizer::GetInstance()->Translate(QStringLiteral("IDS_CONTACTS_MYPHONE"));
    return queueRecord(GENDATA_JOB_HISTORY_ADD, record, row);
}

void CKxHistoryController::updateItem(CHistoryItemData *record)
{
    if (record)
        queueRecord(GENDATA_JOB_HISTORY_UPDATE, record, -1);
}

bool CKxHistoryController::queueRecord(int kind, CHistoryItemData *record, int row)
{
    CGenDataJob job;
    job.kind = kind;
    job.payload = record;
    job.parent = rootIndex();
    job.row = row;
    // The settings are copied now, so a later setBold or setPhoto affects only records queued
    // after it, and the worker need not read members that the GUI may be changing.
    job.inputs
        = std::make_shared<const Inputs>(Inputs { m_nameCentred, m_bold, m_photo, firstStyle() });
    return queueJob(job);
}

bool CKxHistoryController::expandItem(const QModelIndex &index, bool force)
{
    return expandAndLoad(index, force);
}

void CKxHistoryController::reloadRoot()
{
    clearForReload();
}

void CKxHistoryController::buildJob(const CGenDataJob &job)
{
    // The cast is unchecked; the pointer is used only for the two history kinds, which queueRecord
    // fills with this type. Other kinds go to the base.
    const auto *record = static_cast<const CHistoryItemData *>(job.payload);
    const auto inputs = std::static_pointer_cast<const Inputs>(job.inputs);
    if (job.kind == GENDATA_JOB_HISTORY_ADD && record && inputs)
        buildRow(*record, *inputs, job.parent, job.row);
    else if (job.kind == GENDATA_JOB_HISTORY_UPDATE && record)
        buildUpdate(*record, job.parent);
    else
        CKxBasicController::buildJob(job);
}

void CKxHistoryController::buildRow(
    const CHistoryItemData &record, const Inputs &inputs, const QModelIndex &parent, int row)
{
    if (!hasTreeList())
        return;
    const CTreeItemLook &current = look();
    const double f = current.factor;
    CTreeItemInfo info;
    info.m_dataType = 21;
    info.m_jid = record.id;
    info.m_name = record.name;
    info.m_sign = record.sign;
    info.m_time = record.time;
    info.m_messageCount = record.message;
    if (inputs.photo)
        info.m_headPhoto = record.photo;
    info.m_style = inputs.style;
    const bool bold = inputs.bold && !record.header;
    info.m_style.boldText = bold;
    info.m_style.boldDetail = bold;

    // This cast is unchecked too, so 18 must remain a kind for which the factory makes a
    // CKxHistoryTreeListData.
    auto *data = static_cast<CKxHistoryTreeListData *>(createTreeListData(18, &info, current));
    data->setNameTextVCenter(inputs.nameCentred);
    data->setReplyStatusString(record.replyStatus);
    data->setReply(record.reply);
    if (record.replyStatus.isEmpty()) {
        if (!inputs.photo)
            backgrounds(
                data, QColor(255, 255, 255), { KX_TLS_HOVER, KX_TLS_EXPAND, KX_TLS_EXPAND_HOVER });
    } else {
        const QColor blue(0, 147, 254);
        data->setItemBgDividingLine(
            current.images ? current.images->getImage(kDividingLine) : nullptr);
        data->setTextColor(blue, KX_TLS_COUNT);
        data->setTimeColor(blue);
        data->setSignFontColor(QColor(0, 0, 0), KX_TLS_COUNT);
    }
    // Headers come last because they override the centring and backgrounds set above. With the
    // constructor's style the indentation becomes 0, as int(4 * f) is taken from itself.
    if (record.header) {
        data->setIndentation(inputs.style.indentation - int(4 * f));
        data->setRowHeight(int(32 * f));
        backgrounds(data, record.headerColour2, { KX_TLS_NORMAL, KX_TLS_EXPAND });
        backgrounds(data, record.headerColour, { KX_TLS_HOVER, KX_TLS_EXPAND_HOVER });
        data->setNameTextVCenter(record.headerCentred);
    }
    if (inputs.photo && record.image.width() > 0 && record.image.height() > 0)
        data->setHeadPhotoUserDefineImg(record.image);
    handOverRow(row, data, parent, 0, INSERT_ROW);
}

void CKxHistoryController::buildUpdate(const CHistoryItemData &record, const QModelIndex &parent)
{
    // The row is found and changed where the model is.
    const QString id = record.id;
    const QString name = record.name;
    const QString sign = record.sign;
    const QString time = record.time;
    const QString message = record.message;
    // The lambda holds copies of the strings and no reference to the record, so it can run after
    // the record is gone.
    postToGui(parent, [this, id, name, sign, time, message](const QModelIndex &now) {
        const QModelIndex index = findItemIndex(id, now);
        // A missing row and a row of another type both end as null here, so one test covers them.
        auto *row = dynamic_cast<CKxHistoryTreeListData *>(
            index.isValid() ? CKxTreeListItem::listItemData(index.data(Qt::DisplayRole)) : nullptr);
        if (!row)
            return;
        row->setText(name);
        row->setUserSign(sign);
        row->setTime(time);
        row->setMessageString(message);
        emit updateUI(index);
    });
}
