#pragma once

#include <QMap>
#include <QWidget>

class QFrame;
class QHBoxLayout;
class QPushButton;
class QSignalMapper;
class QSplitter;
class QStackedLayout;

// The tab strip of the unread-message box: a row of tab buttons, an action bar the owner fills
// and shows, and a splitter whose first pane shows the current tab's page; the owner adds its
// own panes. A tab's button is rounded (checkable) with a style mark, plain without. GUI thread.
class CKXHistoryDialogTab : public QWidget
{
    Q_OBJECT
public:
    explicit CKXHistoryDialogTab(QWidget *parent = nullptr);
    ~CKXHistoryDialogTab() override;

    // False when the index is taken. The first tab added becomes current.
    bool AddTab(int index, const QString &textKey, QWidget *page, bool stretchAfter,
        const QString &styleMark);
    // False when no tab has the index. The current tab again only re-checks its button.
    bool SetCurrentTab(int index);
    int GetCurrentIndex() const { return m_nCurrentIndex; }
    QSplitter *GetSplitter() const { return m_pSplitter; }
    QHBoxLayout *GetActionBarLayout() const { return m_pActionBarLayout; }
    QFrame *actionBar() const { return m_pActionBar; }
    QWidget *leftPane() const { return m_pLeftPane; }
    QPushButton *button(int index) const { return m_buttons.value(index); }

    // The action bar and the rounded buttons from the current skin.
    void UpdateColors();
    // The text colour of a rounded tab button for the current skin.
    static QString roundedTextColor();

    virtual void UpdateTabButtonStyle(QPushButton *button, bool selected);

signals:
    void TabChanged(int nIndex);

public slots:
    void SLOT_TabClick(int index);

private:
    void applyRoundedStyle(QPushButton *button);

    QHBoxLayout *m_pButtonRow = nullptr;
    QHBoxLayout *m_pActionBarLayout = nullptr;
    int m_nCurrentIndex = -1;
    QMap<int, QWidget *> m_pages;
    QMap<int, QPushButton *> m_buttons;
    QSignalMapper *m_pMapper = nullptr;
    QStackedLayout *m_pPageStack = nullptr;
    QSplitter *m_pSplitter = nullptr;
    QFrame *m_pActionBar = nullptr;
    QWidget *m_pLeftPane = nullptr;
};
