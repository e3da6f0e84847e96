#pragma once

#include "controls/CKxTreeDialog.h"

#include <QModelIndex>
#include <QPointer>
#include <QString>

class CKxTreeListData;

// The mention member picker: the small list that drops out under the caret of a group or
// discussion input while the user types an "@" mention. It lists the members matching the text
// after the "@" (and, for owners and managers with nothing typed, a row for everyone) and
// reports the chosen one by `clicked`. It is a frameless tool window that never takes the
// keyboard focus: the input keeps it and forwards Up, Down and Return. A left press anywhere
// outside it hides it; an event filter on the application watches for that while it is shown.
// GUI thread.
class CAtGroupMemberDialog : public CKxTreeDialog
{
    Q_OBJECT
public:
    // The id of the row that mentions every member.
    static QString allMembersJid() { return QStringLiteral("all_member_jid"); }

    explicit CAtGroupMemberDialog(QWidget *parent = nullptr);
    ~CAtGroupMemberDialog() override;

    void setChatEdit(QWidget *edit) { m_pChatEdit = edit; }
    QWidget *chatEdit() const { return m_pChatEdit; }
    void setGroupJid(const QString &jid) { m_strGroupJid = jid; }
    QString groupJid() const { return m_strGroupJid; }

    // Refills the rows with the members matching the key, the signed-in user left out and the
    // everyone row first when allowAll is set and the key is empty, and fits the height to
    // them; row 0 becomes current. True when some row was made; false at once, the rows left
    // as they were, while no group is set.
    bool updateMemberList(const QString &key, bool allowAll);
    // Shows the picker at a global point (left of it or above it near the desktop's right or
    // bottom edge) and starts watching presses outside it.
    void popupAt(int x, int y);
    // Stops watching and hides the picker.
    void hidePopup();
    // Return, Down and Up of the input: the current row is chosen, or moves without wrapping.
    void selectCurrent();
    void selectNext();
    void selectPrevious();

    // The picker watching outside presses now, if any: at most one watches at a time.
    static CAtGroupMemberDialog *watchingPicker() { return s_pPopupWidget; }

signals:
    void clicked(const QString &strJID, const QString &name);

public slots:
    // The row's id and text are reported, then the picker hides.
    void listClick(const QModelIndex &index);
    // The row under the mouse becomes current.
    void listMove(const QModelIndex &index);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    CKxTreeListData *makeRow(const QString &jid, const QString &text) const;
    void startWatching();
    void stopWatching();
    // Whether a global point lies inside the picker: its first pixel row and column and what
    // lies beyond its last ones count as outside.
    bool isInside(const QPoint &global) const;

    static CAtGroupMemberDialog *s_pPopupWidget;

    QString m_strGroupJid;
    QPointer<QWidget> m_pChatEdit;
    QString m_strFirstJid;
};
