#pragma once

#include "foundation/CKxGeneralDialog.h"

class CKxGroupSystemNoticeDelegate;
class CKxGroupSystemNoticeModel;
class CKxGroupSystemNoticeView;
class CMessageItem;

// The group system notices: one card per team notice that concerns the user, rebuilt from the
// stored notices and the current team membership whenever it is built or told of a new one.
// Answers are not stored: a reload computes every card again. Deleted when closed. GUI thread.
class ckxGroupSystemNoticeDialog : public CKxGeneralDialog
{
    Q_OBJECT
public:
    explicit ckxGroupSystemNoticeDialog(QWidget *parent = nullptr);
    ~ckxGroupSystemNoticeDialog() override;

    // A new team notice was stored: the whole list is read again (the message is not used).
    void OnNewGroupNotice(CMessageItem *item);
    void ReloadNotices();
    void RetranslateUi();

    CKxGroupSystemNoticeView *view() const { return m_pView; }
    CKxGroupSystemNoticeModel *model() const { return m_pModel; }

private:
    CKxGroupSystemNoticeView *m_pView = nullptr;
    CKxGroupSystemNoticeModel *m_pModel = nullptr;
    CKxGroupSystemNoticeDelegate *m_pDelegate = nullptr;
};
