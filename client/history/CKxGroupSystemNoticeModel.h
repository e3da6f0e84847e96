#pragma once

#include <QStandardItem>
#include <QStandardItemModel>
#include <QString>

class CMessageItem;

// What a team notice card shows and whether it still waits for the user's answer.
enum GroupNoticeState {
    TeamDismissed = 1,
    LeftTeam = 2,
    Joined = 3,
    RequestPending = 4,
    AgreedByMe = 5,
    AgreedByOther = 6,
    RejectedByMe = 7,
    RejectedByOther = 8,
    RejectedMe = 9,
    InvitePending = 10,
};

// One team notice: the team, the person it is about and its state. Team cards (states 1, 2, 3
// and 9) show the team; person cards show the person.
class CKxGroupSystemNoticeItem : public QStandardItem
{
public:
    CKxGroupSystemNoticeItem() = default;

    QString m_strTeamId;
    QString m_strTeamName;
    QString m_strPersonId;
    QString m_strPersonName;
    QString m_strTime;
    int m_nState = TeamDismissed;

    bool isTeamCard() const;
    bool isPending() const { return m_nState == RequestPending || m_nState == InvitePending; }
    // Repaints the row.
    void changed() { emitDataChanged(); }
};

// The rows of the notices window; every row asks for 400 x 150 (times the UI factor).
class CKxGroupSystemNoticeModel : public QStandardItemModel
{
    Q_OBJECT
public:
    explicit CKxGroupSystemNoticeModel(QObject *parent = nullptr);

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    CKxGroupSystemNoticeItem *notice(int row) const;
    CKxGroupSystemNoticeItem *notice(const QModelIndex &index) const;

    // Clears the rows and makes them again from the stored team notices (in the store's order)
    // with the user's id and the current team membership.
    void reload(const QList<CMessageItem *> &messages);
};
