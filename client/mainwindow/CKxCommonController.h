#pragma once

#include "mainwindow/CKxBasicController.h"

class CCommonItemData;

// A plain list of rows its owner describes one by one (CCommonItemData), all of one factory
// item type: the search box's history, the file-share lists. Rows of equal ids may coexist.
class CKxCommonController : public CKxBasicController
{
    Q_OBJECT
public:
    explicit CKxCommonController(int itemType, QObject *parent = nullptr);
    ~CKxCommonController() override;

    int itemType() const { return m_itemType; }

    // The base's answer is followed by true: a common list always loads.
    bool expandItem(const QModelIndex &index, bool force) override;
    // Clears the rows (the worker running).
    void reloadRoot() override;
    // Queues the record's row under the root at the row (-1: at the end); the record belongs
    // to the job from here on. A null record is ignored.
    void addItem(CCommonItemData *record, int row);
    // The row builder: on the worker for addItem's jobs, or called directly on the GUI thread.
    void createItem(CCommonItemData *record, const QModelIndex &parent, int row);

protected:
    void buildJob(const CGenDataJob &job) override;

private:
    void buildItem(
        CCommonItemData *record, const QModelIndex &parent, int row, const CTreeItemStyle &style);

    int m_itemType;
};
