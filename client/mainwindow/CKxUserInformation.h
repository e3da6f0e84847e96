#pragma once

#include "controls/CKXBubblePopup.h"
#include "runtime/CIMEventHandler.h"

#include <QString>

class CKxHeadPhoto;
class CKxLoading;
class CKxPushButton;
class CKxTextEdit;
class QFrame;
class QHBoxLayout;
class QLabel;

// The contact card in a bubble beside a contact: photo, name with position, department, mail,
// mobile and telephone. Reads the card store; without a card it waits for the server's card.
// One card, made by the main window on first use and reused for every contact. GUI thread.
class CKxUserInformation : public CKXBubblePopup, public CIMEventHandler
{
    Q_OBJECT
public:
    explicit CKxUserInformation(QWidget *parent = nullptr);
    ~CKxUserInformation() override;

    // Shows a user's card; the uid already shown changes nothing unless forced.
    void setUser(const QString &uid, bool force);
    // Beside the main window: at the point when there is room left of it (arrow on the right),
    // else at its right edge at the point's height. -1 without a main window.
    int ShowPopup(bool modal, QPointF point) override;

    void HandleEvent(CIMEvent *event) override;

    QString uid() const { return m_strUid; }
    CKxHeadPhoto *headPhoto() const { return m_pHeadPhoto; }
    CKxTextEdit *nameEdit() const { return m_pNameEdit; }
    CKxTextEdit *noteEdit() const { return m_pNoteEdit; }
    CKxTextEdit *departmentLabel() const { return m_pDepartmentLabel; }
    CKxTextEdit *departmentEdit() const { return m_pDepartmentEdit; }
    CKxTextEdit *mobileEdit() const { return m_pMobileEdit; }
    CKxTextEdit *phoneEdit() const { return m_pPhoneEdit; }
    CKxTextEdit *mailEdit() const { return m_pMailEdit; }
    CKxPushButton *mailButton() const { return m_pMailButton; }
    QFrame *infoFrame() const { return m_pInfoFrame; }
    QWidget *loadingPanel() const { return m_pLoadingPanel; }
    // How many times the card was read from the store.
    int cardReads() const { return m_nCardReads; }

signals:
    void buttonPress();

public slots:
    void slot_emailButton();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void build();
    void retranslate();
    void formatTextFields();
    void showInfoFrame(bool info);
    void showDefaultPhoto();

    QString m_strUid;
    CKxHeadPhoto *m_pHeadPhoto = nullptr;
    CKxTextEdit *m_pNameEdit = nullptr;
    CKxTextEdit *m_pNoteEdit = nullptr;
    CKxTextEdit *m_pDepartmentLabel = nullptr;
    CKxTextEdit *m_pDepartmentEdit = nullptr;
    CKxTextEdit *m_pMobileEdit = nullptr;
    CKxTextEdit *m_pPhoneEdit = nullptr;
    CKxTextEdit *m_pMailEdit = nullptr;
    CKxPushButton *m_pMailButton = nullptr;
    QFrame *m_pInfoFrame = nullptr;
    QWidget *m_pLoadingPanel = nullptr;
    QLabel *m_pLoadingLabel = nullptr;
    CKxLoading *m_pLoading = nullptr;
    QHBoxLayout *m_pTopRow = nullptr;
    int m_nCardReads = 0;
};
