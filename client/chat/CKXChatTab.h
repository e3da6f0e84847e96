#pragma once

#include "controls/CKxPushButton.h"

#include <QMap>
#include <QString>
#include <QWidget>

class IChatTabOwner;
class QFrame;
class QHBoxLayout;
class QSignalMapper;
class QStackedLayout;

// One tab of the side-area strip: a flat caption, with a close button when it is closable.
// Widths are base sizes (0: none).
class CKXChatTabItem : public CKxPushButton
{
    Q_OBJECT
public:
    CKXChatTabItem(const QString &textKey, bool hideBarWhenAlone, bool closable, int shownWidth,
        int aloneWidth, QWidget *parent = nullptr);
    ~CKXChatTabItem() override;

    void RetranslateUi();
    void ApplyStyle();

    QString TextKey() const { return m_strTextKey; }
    bool IsClosable() const { return m_bClosable; }
    bool HidesBarWhenAlone() const { return m_bHideBarWhenAlone; }
    int ShownWidth() const { return m_nShownWidth; }
    int AloneWidth() const { return m_nAloneWidth; }
    CKxPushButton *CloseButton() const { return m_pCloseButton; }

signals:
    void CloseClicked();

public slots:
    void SLOT_CloseBtnClick();

protected:
    void changeEvent(QEvent *event) override;

private:
    QString m_strTextKey;
    bool m_bClosable = false;
    bool m_bHideBarWhenAlone = false;
    int m_nShownWidth = 0;
    int m_nAloneWidth = 0;
    CKxPushButton *m_pCloseButton = nullptr;
};

// The strip of closable page tabs in a chat window's side area (transfers, history, remote
// help): flat tab items over a stack of pages. Tabs are added once and then shown and hidden;
// closing a tab hides it once its owner agrees. When the last visible tab goes, NoTabIsShow
// tells the window. GUI thread.
class CKXChatTab : public QWidget
{
    Q_OBJECT
public:
    // owner: asked before a tab closes, not owned; may be null (tabs then close freely).
    CKXChatTab(IChatTabOwner *owner, QWidget *parent = nullptr);
    ~CKXChatTab() override;

    // False when the strip holds the key already. Widths are base sizes, 0 for none.
    bool AddTab(int key, const QString &textKey, QWidget *page, bool hideBarWhenAlone,
        bool closable, bool visible, int shownWidth, int aloneWidth);
    bool ShowTab(int key);
    bool HideTab(int key);
    // The smallest visible key other than the given one; -1 when there is none.
    int NextVisibleTab(int key) const;
    int VisibleTabCount() const;
    // Re-applies the filler's and every item's style sheet.
    void UpdateSkinColors();

    int CurrentTab() const { return m_nCurrentKey; }
    bool IsTabVisible(int key) const { return m_visible.value(key, false); }
    QWidget *Page(int key) const { return m_pages.value(key); }
    QWidget *CurrentPage() const;
    CKXChatTabItem *Item(int key) const { return m_items.value(key); }
    QFrame *Bar() const { return m_pBar; }
    CKxPushButton *Filler() const { return m_pFiller; }

signals:
    void NoTabIsShow();
    void TabIsClose(int index);

public slots:
    void SLOT_TabClick(int index);
    void SLOT_TabCloseClick(int index);

private:
    void applyFillerStyle();
    // The bar hidden (and the alone width fixed) when the key's item is the only visible one
    // and wants so; returns whether it hid the bar.
    bool hideBarIfAlone(int key);

    int m_nCurrentKey = -1;
    QFrame *m_pBar = nullptr;
    QHBoxLayout *m_pTabRow = nullptr;
    QMap<int, QWidget *> m_pages;
    QMap<int, CKXChatTabItem *> m_items;
    QMap<int, bool> m_visible;
    QSignalMapper *m_pTabMapper = nullptr;
    QSignalMapper *m_pCloseMapper = nullptr;
    QStackedLayout *m_pPageStack = nullptr;
    IChatTabOwner *m_pOwner = nullptr;
    CKxPushButton *m_pFiller = nullptr;
};
