#pragma once

#include "mainwindow/CKxBasicController.h"

class QAction;

// The context menu of the member pickers (new group, new discussion, add members, forward): it
// fills no rows. Its one entry opens the information window of the person under the cursor,
// whose jid the picker sets before it asks for the menu.
class CKxNewGroupController : public CKxBasicController
{
    Q_OBJECT
public:
    explicit CKxNewGroupController(QObject *parent = nullptr);

    // Creates the menu (when there is none) and the information action over the widget.
    void initMenu(QWidget *parent);
    void setCurrentJid(const QString &jid) { m_currentJid = jid; }
    QString currentJid() const { return m_currentJid; }
    QAction *informationAction() const { return m_information; }

    void reloadRoot() override { }
    void createMenuActions() override { }
    void retranslateMenu() override;
    void prepareMenu(const QModelIndex &index) override;

public slots:
    void actionInformation();

private:
    QString m_currentJid;
    QAction *m_information = nullptr;
};
