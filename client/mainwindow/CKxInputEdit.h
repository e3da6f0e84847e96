#pragma once

#include "foundation/CKxSearch.h"

#include <QModelIndex>
#include <QStringList>

class CKxTreeDialog;
class CLoginAccountItem;

// The one-line edit of the login dialog, the search boxes and the name fields of several
// dialogs: a style chosen by its kind, and for kind 0 (the login's account field) a drop-down of
// the saved logins, each row with a delete button. The drop-down reads the saved logins afresh
// each time it opens. GUI thread.
//
// Kinds: 0 login account (with the drop-down), 1 login password, 2 main-window search, 3 plain
// edit on a picture, 4 boxed white edit with a 1-pixel border, 5 the same with a border of the
// UI factor, 6 new-group search, 7 white rounded search with an add-user button.
class CKxInputEdit : public CKxSearch
{
    Q_OBJECT
public:
    CKxInputEdit(QWidget *parent, int kind);
    ~CKxInputEdit() override;

    // Applies the kind's style again (a skin change) and keeps the placeholder text.
    virtual void UpdateSkinColors();

    int kind() const { return m_nKind; }
    bool isDropDownOpen() const { return m_bDropDownOpen; }
    QStringList accountNames() const { return m_accountNames; }
    // The saved logins' drop-down, made at the first call: most fields never open one, and the
    // login form's first paint does not wait for it.
    CKxTreeDialog *popup() const;

    // The drop-down's height for that many saved logins at a UI factor: up to seven rows show.
    static int dropDownHeight(int count, double factor);

signals:
    // The user picked a saved login; the entry is deleted once the signal returns.
    void changeUserAccount(CLoginAccountItem *item);
    // Every click of the embedded button, with the field's text.
    void searchText(const QString &text);

public slots:
    void onClickButton();
    void doneCompletion();
    void closeItem(const QModelIndex &index);
    void slot_listWidgetItemEnter(QWidget *item);
    void slot_listWidgetItemLeave(QWidget *item);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void applyStyle(bool withPlaceholder);
    // Kind 0: the field and its button as the drop-down is open or closed; other kinds only
    // keep the flag.
    void restyleDropDown(bool open);
    void fillDropDown(const QStringList &names);
    // Focus back to the field, the pop-up hidden, the closed look.
    void closeDropDown();
    void styleItemLabel(QWidget *item, const char *color);

    int m_nKind;
    mutable CKxTreeDialog *m_pPopup = nullptr;
    QStringList m_accountNames;
    bool m_bDropDownOpen = false;
};
