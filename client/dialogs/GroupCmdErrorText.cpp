/*
 * Turns a refused command into a text for the user and, if there is one, a message box. The
 * command type is looked at first, then the error code is mapped to a translation key. An empty
 * text is the signal between the two public functions that nothing is to be shown.
 */
#include "dialogs/GroupCmdErrorText.h"

#include "foundation/CKxMessageBox.h"
#include "foundation/ClientServices.h"
#include "foundation/Localizer.h"
#include "runtime/CIMCmdErrorEvent.h"

namespace {

// The command types of the module "team": its team commands, its bulletins and its shared
// files.
bool isTeamCommand(int type)
{
    // The ranges include both ends: 24 and 50 are in, 25 and 49 are not. Type 1 is outside them
    // and is handled before this test.
    return (type >= 2 && type <= 24) || (type >= 50 && type <= 53) || (type >= 70 && type <= 72);
}

// Null for a code without a text of its own, which the caller turns into an empty text.
const char *teamErrorKey(int code)
{
    switch (code) {
    case 2:
        return "IDS_GROUP_ERR_NO_RIGHT";
    case 3:
        return "IDS_GROUP_ERR_NO_ACCOUNT";
    case 4:
        return "IDS_GROUP_ERR_NO_APPKEY";
    case 5:
        return "IDS_GROUP_ERR_TEAM_NOT_EXISTS";
    case 6:
        return "IDS_GROUP_ERR_TEAM_MEMBER_NOT_EXISTS";
    case 7:
        return "IDS_GROUP_ERR_TEAM_REJECT_ADD_MEMBER";
    case 8:
        return "IDS_GROUP_ERR_TEAM_MEMBER_FULL";
    case 9:
        return "IDS_GROUP_ERR_TEAM_PARAM_ERROR";
    case 100:
        return "IDS_GROUP_ERR_TEAM_BULLETIN_NOT_EXISTS";
    case 101:
        return "IDS_GROUP_ERR_TEAM_BULLETIN_ADD";
    case 150:
        return "IDS_GROUP_ERR_TEAM_SHAREFILE_NOT_EXISTS";
    case 151:
        return "IDS_GROUP_ERR_TEAM_SHAREFILE_ADD";
    default:
        return nullptr;
    }
}

QString translated(const char *key)
{
    return Localizer::GetInstance()->Translate(QString::fromLatin1(key));
}

} // namespace

QString GetGroupCmdErrorText(const CIMAlertCmdErrorEvent *event)
{
    if (!event)
        return QString();
    const int type = event->getCommandType();
    const int code = event->getErrorCode();
    // The code follows the text in brackets, so code 5 ends the line with "(5)". Here no code is
    // left without a text of its own.
    if (type == 1)
        return QStringLiteral("%1(%2)").arg(translated("IDS_MEMBER_LOGIN_FAILED_HOST")).arg(code);
    if (!isTeamCommand(type))
        return QString();
    // The code decides whatever the team command was: a bulletin answered with a shared-file
    // code reads as the shared-file text.
    const char *key = teamErrorKey(code);
    return key ? translated(key) : QString();
}

bool ShowGroupCmdErrorBox(const CIMAlertCmdErrorEvent *event)
{
    const QString text = GetGroupCmdErrorText(event);
    if (text.isEmpty())
        return false;
    ShowMessageBox(
        QStringLiteral("error"), text, nullptr, 0, 0, KxClient::scaled(344), KxClient::scaled(178));
    return true;
}
