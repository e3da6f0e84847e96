#pragma once

#include "foundation/CKxGeneralDialog.h"

class CKxLabel;
class CUICheckBox;
class CUIPushButton;
class QLabel;

// The question the combined chat window asks when it is closed while it holds more than one
// chat: close them all, or only the current one; a check box makes closing all the standing
// answer. Run modally (exec) by its caller, on the stack. GUI thread.
class CKxCloseAllCombineDialog : public CKxGeneralDialog
{
    Q_OBJECT
public:
    enum Choice { CloseNothing = 0, CloseCurrent = 1, CloseAll = 2 };

    explicit CKxCloseAllCombineDialog(QWidget *parent = nullptr);
    ~CKxCloseAllCombineDialog() override;

    // 2 all, 1 the current chat, 0 when the dialog was closed any other way.
    int GetCloseChoice() const { return m_nChoice; }
    bool IsAlwaysCloseAll() const;

    QLabel *iconLabel() const { return m_pIconLabel; }
    CKxLabel *questionLabel() const { return m_pQuestionLabel; }
    CUICheckBox *alwaysBox() const { return m_pAlwaysBox; }
    CUIPushButton *closeAllButton() const { return m_pCloseAllButton; }
    CUIPushButton *closeCurrentButton() const { return m_pCloseCurrentButton; }

public slots:
    void SLOT_CloseAllBtnClick();
    void SLOT_CloseCurrentBtnClick();

protected:
    void changeEvent(QEvent *event) override;

private:
    void retranslate();

    int m_nChoice = CloseNothing;
    QLabel *m_pIconLabel = nullptr;
    CKxLabel *m_pQuestionLabel = nullptr;
    CUICheckBox *m_pAlwaysBox = nullptr;
    CUIPushButton *m_pCloseAllButton = nullptr;
    CUIPushButton *m_pCloseCurrentButton = nullptr;
};
