#pragma once

// The member pickers over a core signed in to the in-process local server as alice, on an X
// server of their own: her contact groups (one with an outside user and a cross-app user), the
// team Ops, and a directory whose departments hold 1,000, 1,001 and five people.

#include "KxClientCoreTest.h"
#include "KxClientWindows.h"
#include "KxRecordingMainWindow.h"
#include "controls/CKxTreeListData.h"
#include "controls/CKxTreeListItem.h"
#include "controls/CKxTreelist.h"
#include "controls/CTreeModel.h"
#include "dialogs/CMemberPickerDialog.h"

#include <QPointer>
#include <QStringList>

#include <gtest/gtest.h>

namespace pickertest {

inline const QString OPS = QStringLiteral("1000000000000001");
// Departments: Big (1,000 people), Bigger (1,001) and Staff (alice, bob, carol, dave, erin).
inline const QString BIG = QStringLiteral("1");
inline const QString BIGGER = QStringLiteral("2");
inline const QString STAFF = QStringLiteral("3");
// alice's contact groups.
constexpr int FRIENDS = 11; // bob, carol, dave
constexpr int PARTNERS = 12; // erin, fred@friendly (a cross-app user), olga@partner (outside)
inline const QString OUTSIDER = QStringLiteral("olga@partner");
inline const QString CROSS_APP = QStringLiteral("fred@friendly");

class PickerTest : public kxclienttest::ClientCoreTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // The server's data.
    static QByteArray fixture();

    // Shows the picker (not owned: it deletes itself on close; TearDown deletes what is left).
    template <class Dialog> Dialog *show(Dialog *dialog)
    {
        m_windows.append(dialog);
        dialog->show();
        return dialog;
    }
    // Waits until the contacts tree shows its groups and opens the group of the id.
    QModelIndex openContactGroup(CMemberPickerDialog *picker, int groupId);
    // Switches to the organisation tab and opens the top department, which lists the others.
    void openDirectory(CMemberPickerDialog *picker);
    // Checks or unchecks a row's box as a click on it does, and tells the picker.
    static void clickCheckBox(CKxTreelist *list, const QModelIndex &index);
    // Waits until the picker has no department answer pending.
    static bool waitForAnswers(CMemberPickerDialog *picker);

    static CKxTreeListData *row(const QModelIndex &index);
    static QModelIndex find(
        CKxTreelist *list, const QString &jid, const QModelIndex &parent = QModelIndex());
    static QStringList selection(const CMemberPickerDialog *picker);
    // The ids of the selected list in row order, and whether every row is a contact row.
    static QStringList selectedRows(const CMemberPickerDialog *picker, bool *allContacts = nullptr);
    static QString text(const char *key);

    // The texts of the message boxes answered since the last call.
    QStringList takeBoxes();
    // The profile requests (card fetches) the server has had.
    int cardRequests() const;

    kxclienttest::ScreenFactor f;
    kxclienttest::RecordingMainWindow ops;
    QStringList m_boxes;
    // The texts of the notices shown (they close themselves).
    QStringList m_notices;
    QList<QPointer<QWidget>> m_windows;
};

} // namespace pickertest
