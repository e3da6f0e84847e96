#pragma once

#include <QFrame>
#include <QString>

class CKXEMotionPanel;
class CKxLabel;
class CUIPushButton;

// The frame around one page of the expression picker: a title row with the page's name, and
// the manage row (delete pictures, delete the group, leave) that replaces it in manage mode.
class CKxPanelObject : public QFrame
{
    Q_OBJECT
public:
    CKxPanelObject(CKXEMotionPanel *page, const QString &pageName, QWidget *parent = nullptr);

    CKXEMotionPanel *page() const { return m_pPage; }
    // Shows the manage row in place of the title and sets the page's manage mode.
    void EnterManageMode();
    bool isInManageMode() const;

    CKxLabel *titleLabel() const { return m_pTitle; }
    QFrame *manageRow() const { return m_pManageRow; }
    CUIPushButton *deleteButton() const { return m_pDelete; }
    CUIPushButton *deleteGroupButton() const { return m_pDeleteGroup; }
    CUIPushButton *exitManageButton() const { return m_pExitManage; }

signals:
    void eventDeleteGroup(const QString &strGroup);

public slots:
    void OnButtonDelete();
    void OnButtonDeleteGroup();
    void OnButtonExitManger();
    void SLOT_OnYesButton();

private:
    CUIPushButton *makeButton(const char *textKey);

    CKXEMotionPanel *m_pPage;
    QString m_strPageName;
    CKxLabel *m_pTitle = nullptr;
    QFrame *m_pManageRow = nullptr;
    CUIPushButton *m_pDelete = nullptr;
    CUIPushButton *m_pDeleteGroup = nullptr;
    CUIPushButton *m_pExitManage = nullptr;
};
