#pragma once

#include "mainwindow/CKxBasicController.h"

class CHistoryItemData;

// The rows of the history windows, the unread lists, the notices and the settings window's page
// list, each described by its owner in a CHistoryItemData record. It reads no model itself.
class CKxHistoryController : public CKxBasicController
{
    Q_OBJECT
public:
    explicit CKxHistoryController(QObject *parent = nullptr);
    ~CKxHistoryController() override;

    // Non-header rows: the name centred vertically.
    void setNameCentred(bool on) { m_nameCentred = on; }
    bool nameCentred() const { return m_nameCentred; }
    // Non-header rows: name, time and message in bold.
    void setBold(bool on) { m_bold = on; }
    bool bold() const { return m_bold; }
    // Rows show the record's photos; without, rows without a reply status have a white hover.
    void setPhoto(bool on) { m_photo = on; }
    bool photo() const { return m_photo; }

    // Queues the record's row under the root at the row (-1: at the end); the record passes to
    // the worker. False for a null record.
    bool addItem(CHistoryItemData *record, int row);
    // Queues the update of the row whose jid is the record's id (name, sign, time, message);
    // nothing when there is no such row. A null record does nothing.
    void updateItem(CHistoryItemData *record);
    using CKxBasicController::updateItem;

    bool expandItem(const QModelIndex &index, bool force) override;
    void reloadRoot() override;
    void prepareMenu(const QModelIndex &) override { }
    void createMenuActions() override { }
    void retranslateMenu() override { }

protected:
    void buildJob(const CGenDataJob &job) override;

private:
    struct Inputs
    {
        bool nameCentred;
        bool bold;
        bool photo;
        CTreeItemStyle style;
    };

    bool queueRecord(int kind, CHistoryItemData *record, int row);
    void buildRow(
        const CHistoryItemData &record, const Inputs &inputs, const QModelIndex &parent, int row);
    void buildUpdate(const CHistoryItemData &record, const QModelIndex &parent);

    bool m_nameCentred = false;
    bool m_bold = false;
    bool m_photo = true;
};
