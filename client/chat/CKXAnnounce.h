#pragma once

#include "runtime/CIMEventHandler.h"

#include <QFrame>
#include <QString>

class CKxLabel;
class CKxPushButton;
class CKxTextEdit;

// A group's current announcement at the top of a group chat window's side area, with the edit
// button its owner and managers see. The announcement is the server's text and is only ever
// shown as plain text. It follows the bulletin events of its own group; blanks and "$$EMPTY$$"
// (no bulletin) show the prompt. GUI thread.
class CKXAnnounce : public QFrame, public CIMEventHandler
{
    Q_OBJECT
public:
    // The marker the core stores as a team's announcement when its latest bulletin is empty.
    static const QString EmptyMarker;

    // ownId is the signed-in user's; the panel does not use it.
    CKXAnnounce(const QString &groupId, const QString &ownId, QWidget *parent = nullptr);
    ~CKXAnnounce() override;

    void SetEableEditAnnounce(bool bEnable);
    void refreshAnnouncement();
    void updateAnnouncementView();
    void applySkinColors();
    void HandleEvent(CIMEvent *pEvent) override;

    // What the editor starts with: the shown text, or nothing for "$$EMPTY$$".
    QString editorText() const;

    QString groupId() const { return m_strGroupId; }
    CKxLabel *titleLabel() const { return m_pTitleLabel; }
    CKxPushButton *editButton() const { return m_pEditBtn; }
    CKxTextEdit *announceEdit() const { return m_pAnnounceEdit; }
    QFrame *promptFrame() const { return m_pPromptFrame; }

public slots:
    void SLOT_OnAnnounceBtnClick();

private:
    void requestBulletinList();

    QString m_strGroupId;
    QFrame *m_pTitleFrame = nullptr;
    CKxLabel *m_pTitleLabel = nullptr;
    CKxPushButton *m_pEditBtn = nullptr;
    CKxTextEdit *m_pAnnounceEdit = nullptr;
    QFrame *m_pPromptFrame = nullptr;
};
