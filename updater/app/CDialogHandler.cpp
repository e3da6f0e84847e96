/*
 * Runs the message box: its type, style, texts and captions are read from language strings named
 * ml_Message_..., and its buttons end the dialog with a result. CMessageBoxHandler first shows one
 * of four style groups and then lets the base class set up the buttons. Clicks and control
 * commands both end in OnClick, which picks the result for EndDialog.
 */
#include "updater/app/CDialogHandler.h"

#include "platform/IShellOpen.h"
#include "platform/KxPlatform.h"
#include "updater/app/CMainApp.h"
#include "updater/app/UpdaterLog.h"
#include "updater/skin/CxSkinCtrl.h"
#include "updater/skin/CxSkinDialog.h"

#include <QUrl>

KX_REGISTER_DYNAMIC_CLASS(CMessageBoxHandler, QStringLiteral("DialogMessageBox"))

namespace {

QString text(const QString &key)
{
    CMainApp *app = CMainApp::GetApp();
    return app ? app->GetLanguageString(key) : QString();
}

// Blanks the string rather than removing it; an empty value reads as not given.
void consume(const QString &key)
{
    if (CMainApp *app = CMainApp::GetApp())
        app->SetLanguageString(key, QString());
}

} // namespace

// Any of the three lowest bits of the type selects the pair of yes and no. Type 4 gives 4 & 7 = 4
// and hides BtnClose; types 0 and 8 both give 0 and leave BtnClose alone.
void CDialogHandler::OnInit()
{
    const int type = CMainApp::ParseDecimal(text(QStringLiteral("ml_Message_Type")));
    // An empty string leaves the caption from the markup. A used one is consumed, so it does not
    // turn up in the next message box.
    const auto caption = [this](const QString &key, const QString &button) {
        const QString value = text(key);
        if (value.isEmpty())
            return;
        if (CxSkinCtrl *ctrl = FindControl(button))
            ctrl->SetText(value);
        consume(key);
    };
    const auto hide = [this](const QString &button) {
        if (CxSkinCtrl *ctrl = FindControl(button))
            ctrl->SetVisible(false, true);
    };
    if (type & 7) {
        hide(QStringLiteral("BtnClose"));
        caption(QStringLiteral("ml_Message_Btn_1"), QStringLiteral("BtnYes"));
        caption(QStringLiteral("ml_Message_Btn_2"), QStringLiteral("BtnNo"));
    } else {
        hide(QStringLiteral("BtnYes"));
        hide(QStringLiteral("BtnNo"));
        caption(QStringLiteral("ml_Message_Btn_1"), QStringLiteral("BtnClose"));
    }
}

void CDialogHandler::endWith(int result)
{
    if (CxSkinDialog *dialog = HostDialog())
        dialog->EndDialog(result);
}

void CDialogHandler::OnOK()
{
    endWith(IDOK);
}

void CDialogHandler::OnClose()
{
    endWith(IDCANCEL);
}

// 6 and 7 are the values of IDYES and IDNO in the Windows API.
void CDialogHandler::OnYes()
{
    endWith(6);
}

void CDialogHandler::OnNo()
{
    endWith(7);
}

// BtnClose counts as consent and ends with IDOK, while BtnWinClose cancels. The result is 1 even
// for a name that matches no button.
int CDialogHandler::OnClick(const QString &name)
{
    if (name == QLatin1String("BtnClose"))
        OnOK();
    else if (name == QLatin1String("BtnWinClose"))
        OnClose();
    else if (name == QLatin1String("BtnYes"))
        OnYes();
    else if (name == QLatin1String("BtnNo"))
        OnNo();
    return 1;
}

// Turns a control id back into a button name and returns 0 if it was handled, otherwise -1. The
// list is needed because OnClick returns 1 for every name and so cannot tell the two apart.
int CDialogHandler::OnControlCommand(int, int controlId, int)
{
    CxSkinCtrl *ctrl = FindControlWhere(
        m_root, [controlId](CxSkinCtrl *candidate) { return candidate->GetCtrlId() == controlId; });
    if (!ctrl)
        return -1;
    const QString name = ctrl->GetName();
    static const QString known[] = { QStringLiteral("BtnClose"), QStringLiteral("BtnWinClose"),
        QStringLiteral("BtnYes"), QStringLiteral("BtnNo") };
    for (const QString &k : known) {
        if (name == k) {
            OnClick(name);
            return 0;
        }
    }
    return -1;
}

void CMessageBoxHandler::OnInit()
{
    const int style = CMainApp::ParseDecimal(text(QStringLiteral("ml_Message_Style")));
    // The search is limited to the chosen group, so a control of the same name in another style is
    // not filled by mistake.
    if (CxSkinCtrl *group = FindControl(QStringLiteral("Style%1").arg(style))) {
        for (const QString &key :
            { QStringLiteral("ml_Message_Text_1"), QStringLiteral("ml_Message_Text_2") }) {
            if (CxSkinCtrl *ctrl = FindControlIn(group, key))
                ctrl->SetText(text(key));
        }
    }
    // Style 2 shows Style2 and hides the other three. A number outside 1 to 4 hides all four.
    for (int i = 1; i <= 4; ++i) {
        if (CxSkinCtrl *group = FindControl(QStringLiteral("Style%1").arg(i)))
            group->SetVisible(i == style, false);
    }
    CDialogHandler::OnInit();
}

// The link button leaves the box open; every other name goes to the base class. Without a tag the
// click does nothing.
int CMessageBoxHandler::OnClick(const QString &name)
{
    if (name != QLatin1String("BtnUrl"))
        return CDialogHandler::OnClick(name);
    CxSkinCtrl *button = FindControl(name);
    const QString tag = button ? button->GetTag() : QString();
    if (!tag.isEmpty()) {
        const QUrl url(tag, QUrl::StrictMode);
        // Only a web address is handed to the desktop.
        if (url.isValid()
            && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https")))
            KxPlatform::shellOpen()->openUrl(url);
        else
            qCWarning(
                lcLiftgate, "the link %s is not a web address; it is not opened", qPrintable(tag));
    }
    return 1;
}
