#pragma once

#include <QModelIndex>
#include <QtGlobal>

#include <memory>

struct CTreeItemLook;

// The kinds of build job (CGenDataJob::kind) and the builder each runs on its controller.
enum GENDATA_JOB_KIND {
    GENDATA_JOB_NONE = -1,
    GENDATA_JOB_ORG_DEPT = 0, // organisation department row; the row keeps the payload
    GENDATA_JOB_ORG_USER = 1, // organisation user row; the row keeps the payload
    GENDATA_JOB_ORG_UPDATE_USER = 2, // an organisation user's row refreshed from a card
    GENDATA_JOB_CONTACT_GROUP = 3, // contact group row
    GENDATA_JOB_CONTACT = 4, // contact row, inserted (flags 1)
    GENDATA_JOB_CONTACT_SET = 5, // contact row put in place of the row at the job's row (0x10)
    GENDATA_JOB_CONTACT_REPLACE = 6, // contact row replacing the jid's row (flags 2)
    GENDATA_JOB_TEAM = 7, // team row
    GENDATA_JOB_RENAME = 8, // a row's name (CKxBasicController::updateItemName)
    GENDATA_JOB_TEAM_MEMBER = 9, // team member row
    GENDATA_JOB_TEAM_MEMBER_REPLACE = 10,
    GENDATA_JOB_TEAM_SEARCH = 11, // team search-result row
    GENDATA_JOB_DISCUSSION = 12, // discussion row
    GENDATA_JOB_DISCUSSION_MEMBER = 13,
    GENDATA_JOB_DISCUSSION_MEMBER_REPLACE = 14,
    GENDATA_JOB_SESSION_APPEND = 16, // conversation row appended
    GENDATA_JOB_SESSION_FIRST = 17, // conversation row placed first
    GENDATA_JOB_HISTORY_ADD = 18, // history row added at the job's row
    GENDATA_JOB_HISTORY_UPDATE = 19, // history row updated
    GENDATA_JOB_REMOVE = 20, // the row of a jid removed (CKxBasicController::postRemoveItem)
    GENDATA_JOB_HEAD_PHOTO = 23, // a person's photo loaded (CKxBasicController::loadHeadPhoto)
    GENDATA_JOB_COMMON = 24, // common row (CKxCommonController::createItem)
};

// Which parent a job's rows are for, as the controller knew it when the job was queued: a
// ticket of the parent (0 for the root) and the parent's generation, which clearing its rows
// moves on. Rows whose stamp no longer matches are dropped on the GUI thread.
struct CListStamp
{
    quint64 ticket = 0;
    quint32 generation = 0;
};

// One queued build job: plain values copied into and out of the queue. The objects it points at
// belong to the job from addJob on and are released on the GUI thread after it ran (or when it
// is dropped); which ones, by kind, is CGenDataItemThread's table.
struct CGenDataJob
{
    // The main object (by kind).
    void *payload = nullptr;
    // The parent the job builds rows under, as an index of the time it was queued: a worker
    // only carries it back, never reads the model with it.
    QModelIndex parent;
    int kind = GENDATA_JOB_NONE;
    // Usually a CIMVCardParam card, or a row record.
    void *card = nullptr;
    // A CBasicControllerItem or a heap bool.
    void *extra = nullptr;
    // The insert position handed to the builder; -1 appends.
    int row = -1;

    // Filled by the controller when it queues the job (GUI thread).
    CListStamp stamp;
    std::shared_ptr<const CTreeItemLook> look;
    // What else the builder reads of the controller, copied when the job is queued (styles,
    // flags, names): a value of the controller's own type.
    std::shared_ptr<const void> inputs;
};
