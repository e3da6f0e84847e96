#pragma once

#include <QMap>
#include <QSize>
#include <QString>
#include <QWidget>

class CKxPushButtonEx;
class QHBoxLayout;
class QSignalMapper;
class QStackedLayout;

// One tab of the chat history window's strip.
struct HistoryTabInfo
{
    int index = 0;
    QString textKey;
    // Shown while the tab is current; may be null.
    QWidget *page = nullptr;
    bool stretchAfter = false;
    QString icon;
    // Empty: no checked-state icon.
    QString checkedIcon;
    QSize iconSize;
};

// The chat history window's tab strip: a row of checkable buttons over a stack of pages. The
// tab index is unique in the strip; the first tab added becomes current.
class CKxHistoryTab : public QWidget
{
    Q_OBJECT
public:
    explicit CKxHistoryTab(QWidget *parent = nullptr);
    ~CKxHistoryTab() override;

    // False when a tab has the index already.
    bool AddTab(const HistoryTabInfo &info);
    // False when no tab has the index; the index already current only checks its button again.
    bool setCurrentTab(int index);
    int currentTab() const { return m_nCurrentIndex; }
    bool hasTab(int index) const { return m_pages.contains(index); }
    QWidget *page(int index) const { return m_pages.value(index); }
    CKxPushButtonEx *button(int index) const { return m_buttons.value(index); }
    void updateSkinColors();

signals:
    void TabChanged(int nIndex);

public slots:
    void SLOT_TabClick(int index);

private:
    void styleButton(CKxPushButtonEx *button, const QString &textColour, const QString &checked);

    QHBoxLayout *m_pButtonLayout = nullptr;
    int m_nCurrentIndex = -1;
    QMap<int, QWidget *> m_pages;
    QMap<int, CKxPushButtonEx *> m_buttons;
    QSignalMapper *m_pMapper = nullptr;
    QStackedLayout *m_pStack = nullptr;
};
