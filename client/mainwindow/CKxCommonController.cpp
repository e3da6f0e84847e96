/*
 * Fills a tree list with flat rows, each described by a record its caller supplies. Queued records
 * come back on the worker through buildJob, direct ones enter through createItem, and both paths
 * meet in buildItem, which turns the record into row data and hands it over for insertion. A
 * queued row uses the style as it was when queued, a direct one the style of the moment.
 */
#include "mainwindow/CKxCommonController.h"

#include "controls/CKxTreelist.h"
#include "mainwindow/CCommonItemData.h"
#include "mainwindow/CGenDataItemThread.h"
#include "mainwindow/TreeItemFactory.h"
#include "shell/CAppInstance.h"

CKxCommonController::CKxCommonController(int itemType, QObject *parent)
    : CKxBasicController(parent)
    , m_itemType(itemType)
{
    const double f = CAppInstance::GetInstance()->getUIFactor();
    CTreeItemStyle &style = firstStyle();
    // The cast drops the fraction: at a factor of 1.25 type 30 gets rows of 45 pixels, while the
    // other types get 42 from 42.5.
    style.rowHeight = int((itemType == 30 ? 36 : 34) * f);
    style.indentation = int((itemType == 30 ? 11 : 4) * f);
    style.textPixelSize = int(14 * f);
    style.detailPixelSize = int(12 * f);
    setNoDuplicateRemoval(true);
}

CKxCommonController::~CKxCommonController()
{
    // The worker calls the virtual buildJob and reads m_itemType, so it has to end before this
    // part of the object is gone.
    stopWorker();
}

bool CKxCommonController::expandItem(const QModelIndex &index, bool force)
{
    return expandAndLoad(index, force);
}

void CKxCommonController::reloadRoot()
{
    clearForReload();
}

void CKxCommonController::addItem(CCommonItemData *record, int row)
{
    ensureThread();
    if (!record)
        return;
    CGenDataJob job;
    job.kind = GENDATA_JOB_COMMON;
    job.payload = record;
    job.parent = rootIndex();
    job.row = row;
    // A copy, so that a later change of firstStyle() cannot reach a job still waiting in the
    // queue.
    job.inputs = std::make_shared<const CTreeItemStyle>(firstStyle());
    queueJob(job);
}

void CKxCommonController::buildJob(const CGenDataJob &job)
{
    // The job kind is what makes both casts valid, since payload and inputs carry no type of their
    // own.
    if (job.kind == GENDATA_JOB_COMMON && job.inputs)
        buildItem(static_cast<CCommonItemData *>(job.payload), job.parent, job.row,
            *std::static_pointer_cast<const CTreeItemStyle>(job.inputs));
    else
        CKxBasicController::buildJob(job);
}

void CKxCommonController::createItem(CCommonItemData *record, const QModelIndex &parent, int row)
{
    buildItem(record, parent, row, firstStyle());
}

void CKxCommonController::buildItem(
    CCommonItemData *record, const QModelIndex &parent, int row, const CTreeItemStyle &style)
{
    if (!hasTreeList() || !record)
        return;
    const CTreeItemLook &current = look();
    if (m_itemType == 18 || m_itemType == 30) {
        const int headMargin = int(9 * current.factor);
        const int rightMargin = int(11 * current.factor);
        // This builder may run on the worker, so the calls on the list widget are posted to the
        // GUI thread.
        postToGui(parent, [this, headMargin, rightMargin](const QModelIndex &) {
            if (CKxTreelist *list = treeList())
                list->setHeadphotoTextMargin(headMargin);
            setItemMarginRight(rightMargin);
        });
    }
    CTreeItemInfo info;
    info.m_jid = record->m_id;
    info.m_name = record->m_name;
    info.m_dataType = 24;
    info.m_style = style;
    if (record->m_headPhoto)
        info.m_headPhoto = record->m_headPhoto;
    if (record->m_secondHeadPhoto)
        info.m_secondHeadPhoto = record->m_secondHeadPhoto;
    info.m_nameHCenter = record->m_flag;
    handOverRow(row, createTreeListData(m_itemType, &info, current), parent, 0, INSERT_ROW);
}
