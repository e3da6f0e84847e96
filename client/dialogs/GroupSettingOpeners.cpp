/*
 * Creates the group settings and head-photo windows, shows them and hands them to the caller; the
 * settings window is also brought to the front.
 */
#include "dialogs/GroupSettingOpeners.h"

#include "dialogs/CChangeHeadphotoDialog.h"
#include "dialogs/CGroupSettingDialog.h"

namespace KxDialogs {

CGroupSettingDialog *openGroupSetting(const QString &groupId, int mode)
{
    auto *dialog = new CGroupSettingDialog(nullptr, groupId, mode);
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
    return dialog;
}

CChangeHeadphotoDialog *openChangeHeadPhotoDialog(const QString &ownPhotoPath)
{
    auto *dialog = new CChangeHeadphotoDialog(nullptr);
    // A copy, because replace works in place and the parameter is const.
    QString path = ownPhotoPath;
    dialog->SetPreview(path.replace(QLatin1Char('\\'), QLatin1Char('/')));
    dialog->show();
    return dialog;
}

} // namespace KxDialogs
