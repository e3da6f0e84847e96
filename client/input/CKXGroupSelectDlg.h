#pragma once

#include "foundation/CKxGeneralDialog.h"

#include <QStringList>

class CKxFaceCreategroupDlg;
class CKxLabel;
class CUIComboBox;
class CUIPushButton;

// Offers a picture to the custom-expression groups: a preview, the group box and a button for
// a new group. OK copies the picture into the chosen group's folder under a time-stamped name
// and announces it. Kept and refilled by the picker for every picture.
class CKXGroupSelectDlg : public CKxGeneralDialog
{
    Q_OBJECT
public:
    CKXGroupSelectDlg(const QString &currentGroup, const QStringList &groups,
        const QString &filePath, QWidget *parent);

    void SetExpressionData(
        const QString &currentGroup, const QStringList &groups, const QString &filePath);
    void RetranslateUi();

    QString sourceFile() const { return m_strSourceFile; }
    CUIComboBox *groupBox() const { return m_pGroupBox; }
    CKxLabel *preview() const { return m_pPreview; }
    CUIPushButton *okButton() const { return m_pOk; }
    CUIPushButton *cancelButton() const { return m_pCancel; }
    CUIPushButton *newGroupButton() const { return m_pNewGroup; }
    // Null until the first new group is asked for.
    CKxFaceCreategroupDlg *newGroupDialog() const { return m_pCreateGroup; }

signals:
    void eventUpdateCustomExpression(const QString &strGroup, const QString &strFileName);
    void eventNewCustomExpression(const QString &strGroup);

public slots:
    void OnButtonConfirm();
    void OnButtonClose();
    void Slot_OnAddNewGroup();
    void OnReturnText(const QString &strText);

protected:
    void changeEvent(QEvent *event) override;

private:
    void updateNewGroupButton();

    QString m_strSourceFile;
    CKxLabel *m_pGroupLabel = nullptr;
    CKxLabel *m_pPreview = nullptr;
    CUIPushButton *m_pOk = nullptr;
    CUIPushButton *m_pCancel = nullptr;
    CUIPushButton *m_pNewGroup = nullptr;
    CUIComboBox *m_pGroupBox = nullptr;
    CKxFaceCreategroupDlg *m_pCreateGroup = nullptr;
};
