#pragma once

#include "controls/CKXBubblePopup.h"

#include <QMap>
#include <QPointer>
#include <QString>
#include <QStringList>

class CKXEMotionPanel;
class CKXEMotionTab;
class CKXGroupSelectDlg;
class CKxMenu;
class CKxPanelObject;
class CKxPushButton;
class IKXEmotionToolbar;
class QAction;

// The one expression picker of the client: a bubble pop-up with five emoji pages and one page
// per custom-expression group behind an icon tab bar. A chosen cell's picture URL goes to the
// window that opened it. It also answers every part of the client's look-ups between an emoji
// code and its picture: the picture of a code is "emoji_" + code + ".png" in the "emotion"
// folder of the program folder, named by its file URL. Created on first use, deleted by
// Release. GUI thread.
class CKXEmotionToolbar : public CKXBubblePopup
{
    Q_OBJECT
public:
    static CKXEmotionToolbar *GetInstance();
    // The picker if it exists; never creates one.
    static CKXEmotionToolbar *instanceIfCreated() { return m_pInstance; }
    // Deletes the picker, if any (sign-out and exit).
    static void Release();
    // Pictures the chat input adds to the custom expressions go to the picker's group chooser;
    // detaching releases the picker and forgets the link.
    static void attachToChatInput();
    static void detachFromChatInput();

    // The picture URL of a code; empty for a code outside the emoji table.
    static QString GetEmotionPath(const QString &code);
    // The code whose picture URL equals the argument exactly (letter case included); empty
    // when none does.
    static QString GetEmotionCode(const QString &url);

    // The receiver of the next choices until the next hide. It must be a QObject: a receiver
    // destroyed in the meantime is never called.
    void SetListener(IKXEmotionToolbar *listener);
    IKXEmotionToolbar *listener() const;
    // Offers a picture file (a plain path) to the user's groups through the group chooser.
    void AddCustomExpression(const QString &filePath);
    void RefreshStyle();

    // The page name of the page under the current tab; empty when it has none.
    QString currentPageName() const;
    CKxPanelObject *createPanelObject(CKXEMotionPanel *page, const QString &pageName);
    static void listGroupFiles(QStringList &files, const QString &folder);

    int currentKey() const { return m_nCurrentKey; }
    int nextGroupKey() const { return m_nextGroupKey; }
    CKXEMotionTab *tabBar() const { return m_pTabBar; }
    CKxPanelObject *pageFrame(int key) const { return m_pages.value(key); }
    CKXEMotionPanel *page(int key) const;
    QList<int> pageKeys() const { return m_pages.keys(); }
    CKxPushButton *settingButton() const { return m_pSettingButton; }
    CKxMenu *settingMenu() const { return m_pSettingMenu; }
    QAction *manageAction() const { return m_pManageAction; }
    // Null until the first picture is offered.
    CKXGroupSelectDlg *groupChooser() const { return m_pGroupSelect; }
    // How often the setting menu has been placed (twice at its first showing).
    int settingMenuPlacements() const { return m_nMenuPlacements; }
    // The setting menu's first showing is once per process; tests start it again.
    static void resetFirstMenuShowForTests();

    // The opener's record of whether the picker shows; the picker neither reads nor writes it.
    bool m_bShownMark = false;

public slots:
    void SLOT_SelectEmotion(const QString &strFilePath, int nExpressionType);
    void SLOT_TabChanged(int nIndex);
    void SLOT_SettingMenuClicked();
    void SLOT_AddExpression();
    void SLOT_ManagerExpression();
    void SLOT_OnDeleteGroup(const QString &strGroup);
    void OnUpdateCustomExpression(const QString &strGroup, const QString &strFileName);
    void OnNewCustomExpression(const QString &strGroup);
    void Slot_OnReFlash(const QString &strGroup);

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    CKXEmotionToolbar();
    ~CKXEmotionToolbar() override;

    void updateManageAction();
    void placeSettingMenu();
    // The first page, in key order, whose group folder is `folder`.
    int keyOfGroupFolder(const QString &folder) const;

    static CKXEmotionToolbar *m_pInstance;

    int m_nCurrentKey = -1;
    IKXEmotionToolbar *m_pListener = nullptr;
    QPointer<QObject> m_listenerObject;
    CKxPushButton *m_pSettingButton = nullptr;
    CKxMenu *m_pSettingMenu = nullptr;
    QAction *m_pManageAction = nullptr;
    CKXEMotionTab *m_pTabBar = nullptr;
    QMap<int, CKxPanelObject *> m_pages;
    int m_nextGroupKey = 5;
    CKXGroupSelectDlg *m_pGroupSelect = nullptr;
    int m_nMenuPlacements = 0;
};
