#pragma once

#include "updater/app/CBaseHandler.h"

// The handler of the updater's small dialogs: one button ("BtnClose") or two ("BtnYes",
// "BtnNo") by the language table's "ml_Message_Type", with captions handed over once through
// "ml_Message_Btn_1" and "ml_Message_Btn_2"; the buttons end the dialog with their answers.
class CDialogHandler : public CBaseHandler
{
public:
    void OnInit() override;
    void OnClose() override;
    int OnClick(const QString &name) override;

    virtual void OnYes();
    virtual void OnNo();
    virtual void OnOK();
    // The button of the control id below the root: 0 when it is one of the four, else -1.
    virtual int OnControlCommand(int ignored, int controlId, int ignoredToo);

protected:
    void endWith(int result);
};

// The handler of "DialogMessageBox": shows the group "Style<n>" of the style the language
// table names, with the title and text placed into it; "BtnUrl" opens its tag in the browser.
class CMessageBoxHandler : public CDialogHandler
{
public:
    void OnInit() override;
    int OnClick(const QString &name) override;
};
