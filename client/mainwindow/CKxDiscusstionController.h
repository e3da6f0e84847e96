/*
 * Declares the controller that lists discussions or the members of one. The overrides are the
 * hooks through which the base class drives expansion, menus and row building, while loadMembers
 * and the update methods are called from outside to fill or refresh member rows. Those methods
 * return once a job is queued, so a caller cannot count on the row being there straight away.
 */
#pragma once

#include "mainwindow/CKxBasicController.h"

#include <QHash>

class QAction;

// The discussions (teams of type discussion), or the members of one discussion (list mode 3
// with the member-list flag, the base's current team id naming it).
class CKxDiscusstionController : public CKxBasicController
{
    Q_OBJECT
public:
    explicit CKxDiscusstionController(QObject *parent = nullptr);
    ~CKxDiscusstionController() override;

    bool expandItem(const QModelIndex &parent, bool force) override;
    void reloadRoot() override;
    void prepareMenu(const QModelIndex &index) override;
    void createMenuActions() override;
    void retranslateMenu() override;

    void loadMembers(const QString &discussionId, const QModelIndex &parent);
    void updateMemberPresence(
        const QString &discussionId, const QString &uid, const QModelIndex &parent);
    // Replaces the user's existing row, at most once while its online type stays 1.
    void updateMember(const QString &discussionId, const QString &uid, const QModelIndex &parent);

    QAction *action(const char *slotName) const;

public slots:
    void actionRefresh();
    void actionInformation();
    void actionAdd();
    void actionRemove();
    void actionDissolve();
    void actionChat();
    void actionRename();
    void actionHistory();
    void actionAddDiscussionMember();
    void actionAddFriend();
    void actionKick() { }

protected:
    void buildJob(const CGenDataJob &job) override;

private:
    void queueMember(int kind, const QString &discussionId, const QString &uid,
        const QModelIndex &parent, int row);
    bool isOwner(const QString &discussionId) const;
    QString currentJid() const;

    // Keyed by slot name. Stays empty until createMenuActions has run with a tree list present.
    QHash<QString, QAction *> m_actions;
};
