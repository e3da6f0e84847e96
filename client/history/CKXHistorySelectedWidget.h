#pragma once

#include <QWidget>

class CKxHistoryController;
class CKxTreelist;

// The one-row strip above the unread-message box's message view: the selected conversation's
// head image, name and latest unread text, read from the unread list. GUI thread.
class CKXHistorySelectedWidget : public QWidget
{
    Q_OBJECT
public:
    explicit CKXHistorySelectedWidget(QWidget *parent = nullptr);
    ~CKXHistorySelectedWidget() override;

    // Shows the unread conversation of the key; nothing for an empty key or one without an
    // unread entry.
    void SetSession(const QString &key);

    CKxTreelist *list() const { return m_pList; }
    CKxHistoryController *controller() const { return m_pController; }

private:
    CKxTreelist *m_pList = nullptr;
    CKxHistoryController *m_pController = nullptr;
};
