#pragma once

#include <QString>

class CChangeHeadphotoDialog;
class CGroupSettingDialog;

// What the main window's window factory makes for showGroupSetting and
// showChangeHeadPhotoDialog: new top-level windows without parent, shown. The main window keeps
// the pointer (registering the settings under (group id, 6), replacing), connects sigDelete and
// deletes an earlier one itself. GUI thread.
namespace KxDialogs {

// The settings of a group in a mode: 0 information, 1 members, 2 and 3 settings.
CGroupSettingDialog *openGroupSetting(const QString &groupId, int mode);
// The own head-photo change, previewing the photo at the path (backslashes taken as slashes).
CChangeHeadphotoDialog *openChangeHeadPhotoDialog(const QString &ownPhotoPath);

} // namespace KxDialogs
