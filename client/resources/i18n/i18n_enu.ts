<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="en_US">
<context>
    <name>DUX-client</name>
    <message>
        <source>IDS_ADDDISCUSSION</source>
        <translation>New Discussion</translation>
    </message>
    <message>
        <source>IDS_ADDDISCUSSION_MEMBER_COUNT_ERROR</source>
        <translation>A discussion can have at most 1000 members.</translation>
    </message>
    <message>
        <source>IDS_ADDFRIENDDIALOG_CONTACTS</source>
        <translation>Contacts</translation>
    </message>
    <message>
        <source>IDS_ADDFRIENDDIALOG_GROUP_ADD</source>
        <translation>Join</translation>
    </message>
    <message>
        <source>IDS_ADDFRIENDDIALOG_GROUP_TITLE</source>
        <translation>Find Groups and Service Numbers</translation>
    </message>
    <message>
        <source>IDS_ADDFRIENDDIALOG_SEARCHING</source>
        <translation>Searching...</translation>
    </message>
    <message>
        <source>IDS_ADDFRIEND_ALREADYFRIEND</source>
        <translation>This person is already one of your contacts</translation>
    </message>
    <message>
        <source>IDS_ADDFRIEND_ALREADY_ADD</source>
        <translation>Already a contact</translation>
    </message>
    <message>
        <source>IDS_ADDFRIEND_GROUP_FRIEND</source>
        <translation>Group:</translation>
    </message>
    <message>
        <source>IDS_ADDFRIEND_OK</source>
        <translation>Contact added: </translation>
    </message>
    <message>
        <source>IDS_ADDFRIEND_SEARCH</source>
        <translation>Search</translation>
    </message>
    <message>
        <source>IDS_ADDFRIEND_TITLE</source>
        <translation>Add Contact</translation>
    </message>
    <message>
        <source>IDS_ADDGROUP</source>
        <translation>New Group</translation>
    </message>
    <message>
        <source>IDS_ADDGROUP_INFO_EMPTY</source>
        <translation>Please enter the name of the group to find.</translation>
    </message>
    <message>
        <source>IDS_ADDGROUP_MEMBER_COUNT_ERROR</source>
        <translation>A group can have at most 1000 members.</translation>
    </message>
    <message>
        <source>IDS_ADD_CUSTOM_EXPRESSION</source>
        <translation>Add Custom Expression</translation>
    </message>
    <message>
        <source>IDS_ADD_NEW_GROUP</source>
        <translation>New Group</translation>
    </message>
    <message>
        <source>IDS_ADD_ORGANIZATION_TO_FRIEND</source>
        <translation>Add Department to Contacts</translation>
    </message>
    <message>
        <source>IDS_ADD_TO_EXPRESSION</source>
        <translation>Add to Expressions</translation>
    </message>
    <message>
        <source>IDS_ALLHISTORY_BEGIN_TOOLTIP</source>
        <translation>First page</translation>
    </message>
    <message>
        <source>IDS_ALLHISTORY_END_TOOLTIP</source>
        <translation>Last page</translation>
    </message>
    <message>
        <source>IDS_ALLHISTORY_NEXT_TOOLTIP</source>
        <translation>Next page</translation>
    </message>
    <message>
        <source>IDS_ALLHISTORY_PAGECOUNT</source>
        <translation>0/0</translation>
    </message>
    <message>
        <source>IDS_ALLHISTORY_PREVIOUS_TOOLTIP</source>
        <translation>Previous page</translation>
    </message>
    <message>
        <source>IDS_ALWAYS_CLOSE_ALL_COMBINE_DIALOG</source>
        <translation>Always close all</translation>
    </message>
    <message>
        <source>IDS_ANNOUNCE_EDIT</source>
        <translation>Edit Announcement</translation>
    </message>
    <message>
        <source>IDS_ANNOUNCE_EDIT_LIMIT</source>
        <translation>An announcement holds at most %1 characters.</translation>
    </message>
    <message>
        <source>IDS_ANNOUNCE_NOANNOUNCE_TIPS</source>
        <translation>No announcement yet</translation>
    </message>
    <message>
        <source>IDS_ANNOUNCE_TITLE</source>
        <translation>Announcement</translation>
    </message>
    <message>
        <source>IDS_BTN_CLOSE_TOOLTIP</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>IDS_BTN_MAXIMIZE_TOOLTIP</source>
        <translation>Maximize</translation>
    </message>
    <message>
        <source>IDS_BTN_MINIMIZE_TOOLTIP</source>
        <translation>Minimize</translation>
    </message>
    <message>
        <source>IDS_BTN_NOTOPMOST_TOOLTIP</source>
        <translation>Do not keep on top</translation>
    </message>
    <message>
        <source>IDS_BTN_RESTORE</source>
        <translation>Restore Default</translation>
    </message>
    <message>
        <source>IDS_BTN_RESTORE_TOOLTIP</source>
        <translation>Restore</translation>
    </message>
    <message>
        <source>IDS_BTN_TOPMOST_TOOLTIP</source>
        <translation>Keep on top</translation>
    </message>
    <message>
        <source>IDS_BULLETIN_SENDFROM</source>
        <translation>From: %1</translation>
    </message>
    <message>
        <source>IDS_BULLETIN_SYSTEM</source>
        <translation>System</translation>
    </message>
    <message>
        <source>IDS_BUTTON_AGREE</source>
        <translation>Agree</translation>
    </message>
    <message>
        <source>IDS_BUTTON_CHAT_HISTORY</source>
        <translation>Chat history</translation>
    </message>
    <message>
        <source>IDS_BUTTON_GROUP_SETTING_ADD_MEMBER</source>
        <translation>Add Member</translation>
    </message>
    <message>
        <source>IDS_BUTTON_GROUP_SETTING_CANCEL_ADMIN</source>
        <translation>Cancel Administrator</translation>
    </message>
    <message>
        <source>IDS_BUTTON_Group_Search</source>
        <translation>Search members</translation>
    </message>
    <message>
        <source>IDS_BUTTON_HIDE_RIGHT</source>
        <translation>Hide the side panel</translation>
    </message>
    <message>
        <source>IDS_BUTTON_Image_Rotate</source>
        <translation>Rotate</translation>
    </message>
    <message>
        <source>IDS_BUTTON_MESSAGE_HISTORY</source>
        <translation>Unread messages</translation>
    </message>
    <message>
        <source>IDS_BUTTON_REJECT</source>
        <translation>Reject</translation>
    </message>
    <message>
        <source>IDS_BUTTON_SHOW_RIGHT</source>
        <translation>Show the side panel</translation>
    </message>
    <message>
        <source>IDS_BUTTON_TOBEREAD</source>
        <translation>To be read</translation>
    </message>
    <message>
        <source>IDS_Button_CANCELGROUPNAME</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>IDS_Button_Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>IDS_Button_Delete</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>IDS_Button_EDITGROUPNAME</source>
        <translation>Edit</translation>
    </message>
    <message>
        <source>IDS_Button_GoBack</source>
        <translation>Back</translation>
    </message>
    <message>
        <source>IDS_Button_No</source>
        <translation>No</translation>
    </message>
    <message>
        <source>IDS_Button_OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>IDS_Button_SAVEGROUPNAME</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>IDS_Button_Yes</source>
        <translation>Yes</translation>
    </message>
    <message>
        <source>IDS_CANCEL_TRANSFILE_FILE</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>IDS_CHANGETO_OFFLINE_FILE</source>
        <translation>Send offline</translation>
    </message>
    <message>
        <source>IDS_CHANGE_SKIN</source>
        <translation>Change the skin colour</translation>
    </message>
    <message>
        <source>IDS_CHATAUDIO_CANCEL</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>IDS_CHATAUDIO_RECORDING</source>
        <translation>Recording… %1 s</translation>
    </message>
    <message>
        <source>IDS_CHATAUDIO_SEND</source>
        <translation>Send</translation>
    </message>
    <message>
        <source>IDS_CHATDIALOG_SENDFILE_NAME_TOO_LONG</source>
        <translation>The file name is too long (at most 200 characters).</translation>
    </message>
    <message>
        <source>IDS_CHATDLG_MEMBERLIST_ADMINISTRATOR</source>
        <translation>Admin</translation>
    </message>
    <message>
        <source>IDS_CHATDLG_MEMBERLIST_OWNER</source>
        <translation>Owner</translation>
    </message>
    <message>
        <source>IDS_CHATREMOTEHELP_ACCEPT</source>
        <translation>Accept</translation>
    </message>
    <message>
        <source>IDS_CHATREMOTEHELP_CANCEL</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>IDS_CHATREMOTEHELP_DISCONNECT</source>
        <translation>Disconnect</translation>
    </message>
    <message>
        <source>IDS_CHATREMOTEHELP_INVITED</source>
        <translation> asks you to help on their desktop.</translation>
    </message>
    <message>
        <source>IDS_CHATREMOTEHELP_INVITE_FOOTER</source>
        <translation> for help. Waiting for the answer…</translation>
    </message>
    <message>
        <source>IDS_CHATREMOTEHELP_INVITE_HEADER</source>
        <translation>You asked </translation>
    </message>
    <message>
        <source>IDS_CHATREMOTEHELP_REJECT</source>
        <translation>Reject</translation>
    </message>
    <message>
        <source>IDS_CHATREMOTEHELP_REQUEST</source>
        <translation> asks to control your desktop.</translation>
    </message>
    <message>
        <source>IDS_CHATREMOTEHELP_REQUEST_FOOTER</source>
        <translation>. Waiting for the answer…</translation>
    </message>
    <message>
        <source>IDS_CHATREMOTEHELP_REQUEST_HEADER</source>
        <translation>You asked to control the desktop of </translation>
    </message>
    <message>
        <source>IDS_CHAT_DIALOG_CAPTURE_HIDE_DIALOG</source>
        <translation>Hide this window while capturing</translation>
    </message>
    <message>
        <source>IDS_CHAT_DIALOG_DROP_FILE_DIR_ERROR</source>
        <translation>A folder may hold at most 100 files to be sent.</translation>
    </message>
    <message>
        <source>IDS_CHAT_DIALOG_EMOTION_TOOLTIP</source>
        <translation>Emoji</translation>
    </message>
    <message>
        <source>IDS_CHAT_DIALOG_EXITDISCUSS_TOOLTIP</source>
        <translation>Leave the discussion</translation>
    </message>
    <message>
        <source>IDS_CHAT_DIALOG_EXITGROUPIN</source>
        <translation>Leave group</translation>
    </message>
    <message>
        <source>IDS_CHAT_DIALOG_FONTSET_TOOLTIP</source>
        <translation>Font</translation>
    </message>
    <message>
        <source>IDS_CHAT_DIALOG_GROUPINFORMATION</source>
        <translation>Information</translation>
    </message>
    <message>
        <source>IDS_CHAT_DIALOG_GROUPMEMBER</source>
        <translation>Members</translation>
    </message>
    <message>
        <source>IDS_CHAT_DIALOG_GROUPSETTING</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>IDS_CHAT_DIALOG_GROUPSETTING_TOOLTIP</source>
        <translation>Group Settings</translation>
    </message>
    <message>
        <source>IDS_CHAT_DIALOG_HISTORY</source>
        <translation>History</translation>
    </message>
    <message>
        <source>IDS_CHAT_DIALOG_IMAGE_TOOLTIP</source>
        <translation>Send a picture</translation>
    </message>
    <message>
        <source>IDS_CHAT_DIALOG_MODIFYGROUPINFORMATION</source>
        <translation>Edit group information</translation>
    </message>
    <message>
        <source>IDS_CHAT_DIALOG_READGROUPINFORMATION</source>
        <translation>View group information</translation>
    </message>
    <message>
        <source>IDS_CHAT_DIALOG_REMOTE_HELP</source>
        <translation>Help</translation>
    </message>
    <message>
        <source>IDS_CHAT_DIALOG_REMOTE_HELP_TOOLTIP</source>
        <translation>Remote Help</translation>
    </message>
    <message>
        <source>IDS_CHAT_DIALOG_REMOTE_OFFLINE_TOOLTIP</source>
        <translation>The contact's computer is offline</translation>
    </message>
    <message>
        <source>IDS_CHAT_DIALOG_SCREENCAPTURE_TOOLTIP</source>
        <translation>Screenshot</translation>
    </message>
    <message>
        <source>IDS_CHAT_DIALOG_SENDFILE_TOOLTIP</source>
        <translation>Send a file</translation>
    </message>
    <message>
        <source>IDS_CHAT_DIALOG_SEND_CLOSE</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>IDS_CHAT_DIALOG_SEND_MENU_CTRLENTER</source>
        <translation>Send with Ctrl+Enter</translation>
    </message>
    <message>
        <source>IDS_CHAT_DIALOG_SEND_MENU_ENTER</source>
        <translation>Send with Enter</translation>
    </message>
    <message>
        <source>IDS_CHAT_DIALOG_SEND_SEND</source>
        <translation>Send</translation>
    </message>
    <message>
        <source>IDS_CHAT_DIALOG_VIBRATION_TOOLTIP</source>
        <translation>Shake the window</translation>
    </message>
    <message>
        <source>IDS_CHAT_DIALOG_VOICEMSG_TOOLTIP</source>
        <translation>Voice message</translation>
    </message>
    <message>
        <source>IDS_CHAT_EDIT_MENU_COPY</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>IDS_CHAT_EDIT_MENU_CUT</source>
        <translation>Cut</translation>
    </message>
    <message>
        <source>IDS_CHAT_EDIT_MENU_PASTE</source>
        <translation>Paste</translation>
    </message>
    <message>
        <source>IDS_CHAT_EDIT_MENU_SELECTALL</source>
        <translation>Select All</translation>
    </message>
    <message>
        <source>IDS_CHAT_EDIT_MENU_UNDO</source>
        <translation>Undo</translation>
    </message>
    <message>
        <source>IDS_CHAT_HISTORY_DIALOG_DELETE</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>IDS_CHAT_HISTORY_DIALOG_SEARCH</source>
        <translation>Search</translation>
    </message>
    <message>
        <source>IDS_CHAT_HISTORY_DIALOG_TITLE</source>
        <translation>Chat History</translation>
    </message>
    <message>
        <source>IDS_CHAT_HISTORY_MENU_CABCEL</source>
        <translation>Withdraw</translation>
    </message>
    <message>
        <source>IDS_CHAT_HISTORY_MENU_CLEAR</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>IDS_CHAT_HISTORY_MENU_COPY</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>IDS_CHAT_HISTORY_MENU_SAVEAS</source>
        <translation>Save as...</translation>
    </message>
    <message>
        <source>IDS_CHAT_HISTORY_MENU_SELECTALL</source>
        <translation>Select all</translation>
    </message>
    <message>
        <source>IDS_CHAT_HISTORY_SEPARATOR</source>
        <translation>Above are history messages</translation>
    </message>
    <message>
        <source>IDS_CHAT_MESSAGE_CABCEL</source>
        <translation>%1 recalled a message</translation>
    </message>
    <message>
        <source>IDS_CHAT_MESSAGE_CABCEL_FAILED</source>
        <translation>Messages older than two minutes cannot be recalled.</translation>
    </message>
    <message>
        <source>IDS_CHAT_MESSAGE_OFFLINE_RECEIVED</source>
        <translation>The offline file was received</translation>
    </message>
    <message>
        <source>IDS_CHAT_MESSAGE_ONLINE_FILE_RECV_CANCEL</source>
        <translation>The other side cancelled receiving "%1"</translation>
    </message>
    <message>
        <source>IDS_CHAT_MESSAGE_ONLINE_FILE_RECV_CANCEL_ME</source>
        <translation>You cancelled receiving "%1"</translation>
    </message>
    <message>
        <source>IDS_CHAT_MESSAGE_ONLINE_FILE_SEND_CANCEL</source>
        <translation>The other side cancelled sending "%1"</translation>
    </message>
    <message>
        <source>IDS_CHAT_MESSAGE_ONLINE_FILE_SEND_CANCEL_ME</source>
        <translation>You cancelled sending "%1"</translation>
    </message>
    <message>
        <source>IDS_CHAT_MESSAGE_ONLINE_FILE_TO_OFFLINE</source>
        <translation>"%1" is sent as an offline file</translation>
    </message>
    <message>
        <source>IDS_CHAT_REPLACE_EMOTION</source>
        <translation>[Emoji]</translation>
    </message>
    <message>
        <source>IDS_CHAT_REPLACE_IMAGE</source>
        <translation>[Picture]</translation>
    </message>
    <message>
        <source>IDS_CHAT_REPLACE_VOICE</source>
        <translation>[Voice]</translation>
    </message>
    <message>
        <source>IDS_CHAT_TIP_INPUTTING</source>
        <translation>is typing...</translation>
    </message>
    <message>
        <source>IDS_CLOSE_COMBINE_ALL_DIALOG</source>
        <translation>Close all</translation>
    </message>
    <message>
        <source>IDS_CLOSE_COMBINE_CURRENT_DIALOG</source>
        <translation>Close this</translation>
    </message>
    <message>
        <source>IDS_CLOSE_COMBINE_DIALOG</source>
        <translation>Close Chats</translation>
    </message>
    <message>
        <source>IDS_CLOSE_COMBINE_DIALOG_QUESTION</source>
        <translation>Close all chats in this window, or only the current one?</translation>
    </message>
    <message>
        <source>IDS_CONTACTS_GROUP_NAME_TOO_LONG</source>
        <translation>The group name may have at most 30 characters.</translation>
    </message>
    <message>
        <source>IDS_CONTACTS_MYDEVICE</source>
        <translation>My Devices</translation>
    </message>
    <message>
        <source>IDS_CONTACTS_MYFRIEND</source>
        <translation>Contacts</translation>
    </message>
    <message>
        <source>IDS_CONTACTS_MYPHONE</source>
        <translation>My Phone</translation>
    </message>
    <message>
        <source>IDS_CONTACTS_TOOLTIP</source>
        <translation>Contacts</translation>
    </message>
    <message>
        <source>IDS_CONTACTS_UNNAME</source>
        <translation>New Group</translation>
    </message>
    <message>
        <source>IDS_CONVERSATION_TOOLTIP</source>
        <translation>Conversations</translation>
    </message>
    <message>
        <source>IDS_CREATE</source>
        <translation>Create</translation>
    </message>
    <message>
        <source>IDS_CREATE_GROUP</source>
        <translation>Create</translation>
    </message>
    <message>
        <source>IDS_CREATE_GROUP_TOOLTIP</source>
        <translation>Create a group</translation>
    </message>
    <message>
        <source>IDS_DELETECHATHISTORY_OPTION_0</source>
        <translation>7 days</translation>
    </message>
    <message>
        <source>IDS_DELETECHATHISTORY_OPTION_1</source>
        <translation>30 days</translation>
    </message>
    <message>
        <source>IDS_DELETECHATHISTORY_OPTION_2</source>
        <translation>90 days</translation>
    </message>
    <message>
        <source>IDS_DELETECHATHISTORY_OPTION_3</source>
        <translation>180 days</translation>
    </message>
    <message>
        <source>IDS_DELETECHATHISTORY_OPTION_4</source>
        <translation>1 year (365 days)</translation>
    </message>
    <message>
        <source>IDS_DELETECHATHISTORY_OPTION_5</source>
        <translation>2 years (730 days)</translation>
    </message>
    <message>
        <source>IDS_DELETECHATHISTORY_PROMPT</source>
        <translation>Delete the local chat history with %1:</translation>
    </message>
    <message>
        <source>IDS_DELETECHATHISTORY_SELECT_ALL</source>
        <translation>All messages</translation>
    </message>
    <message>
        <source>IDS_DELETECHATHISTORY_SELECT_OTHER</source>
        <translation>Older than</translation>
    </message>
    <message>
        <source>IDS_DELETECHATHISTORY_SELECT_OTHER_2</source>
        <translation>only</translation>
    </message>
    <message>
        <source>IDS_DELETECHATHISTORY_TITLE</source>
        <translation>Delete chat history</translation>
    </message>
    <message>
        <source>IDS_DELETE_GROUP_WARN</source>
        <translation>Delete this group and all its expressions?</translation>
    </message>
    <message>
        <source>IDS_DELETE_SELECTED_SHAREFILE_PROMPT</source>
        <translation>%1 files are selected.%3%2 of them can be deleted by you. Delete them?</translation>
    </message>
    <message>
        <source>IDS_DELETE_SHAREFILE_PROMPT</source>
        <translation>Delete this file from the group's files?</translation>
    </message>
    <message>
        <source>IDS_DELFRIEND</source>
        <translation>Delete Contact</translation>
    </message>
    <message>
        <source>IDS_DELFRIEND_PROMPT</source>
        <translation>Do you want to delete this contact?</translation>
    </message>
    <message>
        <source>IDS_DELGROUP</source>
        <translation>Dismiss Group</translation>
    </message>
    <message>
        <source>IDS_DEL_CONTACGTS_GROUP_TIP</source>
        <translation>Do you want to delete this contact group?</translation>
    </message>
    <message>
        <source>IDS_DEPARTMENT</source>
        <translation>Department</translation>
    </message>
    <message>
        <source>IDS_DIALOG_NUMBER_HISTORY_MESSAGE</source>
        <translation>History Messages</translation>
    </message>
    <message>
        <source>IDS_DIALOG_NUMBER_SERVICE_ID</source>
        <translation>Service numbers</translation>
    </message>
    <message>
        <source>IDS_DISCUSSION_ADDMEMBER</source>
        <translation>Add Discussion Members</translation>
    </message>
    <message>
        <source>IDS_DISCUSSION_MEMBER_ADDED</source>
        <translation>%1 joined the discussion</translation>
    </message>
    <message>
        <source>IDS_DISCUSSION_MEMBER_DELETED</source>
        <translation>%1 left the discussion</translation>
    </message>
    <message>
        <source>IDS_DISMISS_GROUP_QUESTION</source>
        <translation>Do you want to dismiss this group?</translation>
    </message>
    <message>
        <source>IDS_DISSOLVE_DISCUSS_QUESTION</source>
        <translation>Do you want to dissolve this discussion?</translation>
    </message>
    <message>
        <source>IDS_DISSOVLEDISCUSSION</source>
        <translation>Dissolve Discussion</translation>
    </message>
    <message>
        <source>IDS_DLG_GROUP_INVITE_ADMIN</source>
        <translation>Only the owner and administrators invite</translation>
    </message>
    <message>
        <source>IDS_DLG_GROUP_INVITE_MEMBER</source>
        <translation>Members may invite</translation>
    </message>
    <message>
        <source>IDS_DLG_GROUP_SETTING_GROUP_ACCESS</source>
        <translation>Access rules</translation>
    </message>
    <message>
        <source>IDS_DLG_GROUP_SETTING_GROUP_ADDTYPE</source>
        <translation>Joining:</translation>
    </message>
    <message>
        <source>IDS_DLG_GROUP_SETTING_GROUP_INVITETYPE</source>
        <translation>Inviting:</translation>
    </message>
    <message>
        <source>IDS_DLG_GROUP_SETTING_MEMBERSET</source>
        <translation>My settings</translation>
    </message>
    <message>
        <source>IDS_DLG_GROUP_SETTING_TIPTYPE</source>
        <translation>Messages:</translation>
    </message>
    <message>
        <source>IDS_EXITDISCUSSION</source>
        <translation>Leave Discussion</translation>
    </message>
    <message>
        <source>IDS_EXITGROUP</source>
        <translation>Leave Group</translation>
    </message>
    <message>
        <source>IDS_EXIT_DISCUSS_QUESTION</source>
        <translation>Do you want to leave this discussion?</translation>
    </message>
    <message>
        <source>IDS_EXIT_GROUP_QUESTION</source>
        <translation>Do you want to leave this group?</translation>
    </message>
    <message>
        <source>IDS_EXIT_MANAGER</source>
        <translation>Done</translation>
    </message>
    <message>
        <source>IDS_EXIT_PROGRAM</source>
        <translation>Exit</translation>
    </message>
    <message>
        <source>IDS_EXPRESSION_1</source>
        <translation>Nature</translation>
    </message>
    <message>
        <source>IDS_EXPRESSION_2</source>
        <translation>Objects</translation>
    </message>
    <message>
        <source>IDS_EXPRESSION_3</source>
        <translation>Places</translation>
    </message>
    <message>
        <source>IDS_EXPRESSION_4</source>
        <translation>Symbols</translation>
    </message>
    <message>
        <source>IDS_EXPRESSION_DEFAULT</source>
        <translation>People</translation>
    </message>
    <message>
        <source>IDS_EXPRESSION_FAVOURITE</source>
        <translation>Favorites</translation>
    </message>
    <message>
        <source>IDS_EXPRESSION_FILE_ERROR</source>
        <translation>The picture is larger than 2 MB and cannot be added.</translation>
    </message>
    <message>
        <source>IDS_FAILED_TO_FIND_MAIL_CLIENT</source>
        <translation>No mail program was found to write the mail.</translation>
    </message>
    <message>
        <source>IDS_FILEDIALOG_FOLDERPATH</source>
        <translation>Current folder</translation>
    </message>
    <message>
        <source>IDS_FILEDIALOG_SAVE</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>IDS_FILEDIALOG_SELFOLDER</source>
        <translation>Select Folder</translation>
    </message>
    <message>
        <source>IDS_FILESHARE_BTN_DELETE</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>IDS_FILESHARE_BTN_DOWNLOAD</source>
        <translation>Download</translation>
    </message>
    <message>
        <source>IDS_FILESHARE_BTN_REFRESH</source>
        <translation>Refresh</translation>
    </message>
    <message>
        <source>IDS_FILESHARE_BTN_RETURN</source>
        <translation>Back</translation>
    </message>
    <message>
        <source>IDS_FILESHARE_BTN_SELECTALL</source>
        <translation>Select all</translation>
    </message>
    <message>
        <source>IDS_FILESHARE_BTN_SELECT_FOOT</source>
        <translation> files</translation>
    </message>
    <message>
        <source>IDS_FILESHARE_BTN_SELECT_HEAD</source>
        <translation>Selected </translation>
    </message>
    <message>
        <source>IDS_FILESHARE_BTN_TASKMGR</source>
        <translation>Transfers</translation>
    </message>
    <message>
        <source>IDS_FILESHARE_BTN_UPLOAD</source>
        <translation>Upload</translation>
    </message>
    <message>
        <source>IDS_FILESHARE_FILETYPE_DOCUMENT</source>
        <translation>Documents</translation>
    </message>
    <message>
        <source>IDS_FILESHARE_FILETYPE_IMAGE</source>
        <translation>Pictures</translation>
    </message>
    <message>
        <source>IDS_FILESHARE_FILETYPE_MUSIC</source>
        <translation>Music</translation>
    </message>
    <message>
        <source>IDS_FILESHARE_FILETYPE_OTHER</source>
        <translation>Others</translation>
    </message>
    <message>
        <source>IDS_FILESHARE_FILETYPE_VIDEO</source>
        <translation>Videos</translation>
    </message>
    <message>
        <source>IDS_FILESHARE_FILE_SEARCH</source>
        <translation>Search files</translation>
    </message>
    <message>
        <source>IDS_FILESHARE_LOCATE_LOCAL_FILE_ERROR</source>
        <translation>The file is no longer on this computer.</translation>
    </message>
    <message>
        <source>IDS_FILESHARE_SORT_BY_FILETYPE</source>
        <translation>By file type</translation>
    </message>
    <message>
        <source>IDS_FILESHARE_TASKMGR_BLANK</source>
        <translation>No transfer tasks</translation>
    </message>
    <message>
        <source>IDS_FILESHARE_TASKMGR_CLEARHISTORY</source>
        <translation>Clear history</translation>
    </message>
    <message>
        <source>IDS_FILESHARE_TASKMGR_DOWNLOADFINISH</source>
        <translation>Downloaded</translation>
    </message>
    <message>
        <source>IDS_FILESHARE_TASKMGR_UPLOADFINISH</source>
        <translation>Uploaded</translation>
    </message>
    <message>
        <source>IDS_FILESHARE_TITLE</source>
        <translation>Group files</translation>
    </message>
    <message>
        <source>IDS_FILESHARE_TOTAL_COUNT</source>
        <translation>%1 files in all</translation>
    </message>
    <message>
        <source>IDS_FILESHARE_TRANMIT_FILE_ERROR</source>
        <translation>The transfer of %1 failed.</translation>
    </message>
    <message>
        <source>IDS_FILESHARE_UPLOAD_FILELIST_FILE_ZERO_SIZE</source>
        <translation>%1 empty files were not uploaded.</translation>
    </message>
    <message>
        <source>IDS_FILESHARE_UPLOAD_FILE_ZERO_SIZE</source>
        <translation>An empty file cannot be uploaded.</translation>
    </message>
    <message>
        <source>IDS_FILETRANSFER_OPEN_DIR</source>
        <translation>Open folder</translation>
    </message>
    <message>
        <source>IDS_FILETRANSFER_OPEN_FILEII</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>IDS_FILETRANSFER_SAVE_TIPS</source>
        <translation>Saved to: </translation>
    </message>
    <message>
        <source>IDS_FILETRANSFER_SEND_TIPS</source>
        <translation>Sent</translation>
    </message>
    <message>
        <source>IDS_FILE_ERROR</source>
        <translation>The file transfer failed.</translation>
    </message>
    <message>
        <source>IDS_FILE_EXPIRED_DAY</source>
        <translation>%1 days left</translation>
    </message>
    <message>
        <source>IDS_FILE_IS_OCCUPIED</source>
        <translation>The file is in use and cannot be replaced.</translation>
    </message>
    <message>
        <source>IDS_FILE_ONLINE_WAITING</source>
        <translation>Waiting for the other side</translation>
    </message>
    <message>
        <source>IDS_FILE_TRANSMIT_CLOSE</source>
        <translation>Files are still being transferred. Close and cancel them?</translation>
    </message>
    <message>
        <source>IDS_GROUPFILESHARE_ERROR_Forbidden</source>
        <translation>You have no right to do this</translation>
    </message>
    <message>
        <source>IDS_GROUPFILESHARE_ERROR_ITEMNOTFOUND</source>
        <translation>The file does not exist; it may have been moved or deleted.</translation>
    </message>
    <message>
        <source>IDS_GROUPNOTIFY_DISMISSED</source>
        <translation>The group was dismissed</translation>
    </message>
    <message>
        <source>IDS_GROUPNOTIFY_JOINED</source>
        <translation>You have joined the group</translation>
    </message>
    <message>
        <source>IDS_GROUPNOTIFY_LEAVED</source>
        <translation>You were removed from the group</translation>
    </message>
    <message>
        <source>IDS_GROUPNOTIFY_MYSELF</source>
        <translation>You </translation>
    </message>
    <message>
        <source>IDS_GROUPNOTIFY_OTHER_MANAGER</source>
        <translation>Admin </translation>
    </message>
    <message>
        <source>IDS_GROUPNOTIFY_REJECT_ME</source>
        <translation>Your request to join the group was refused</translation>
    </message>
    <message>
        <source>IDS_GROUPNOTIFY_REQUEST</source>
        <translation>Asks to join the group</translation>
    </message>
    <message>
        <source>IDS_GROUPNOTIFY_REQUEST_AGREE</source>
        <translation>agreed</translation>
    </message>
    <message>
        <source>IDS_GROUPNOTIFY_REQUEST_REJECT</source>
        <translation>refused</translation>
    </message>
    <message>
        <source>IDS_GROUPSETTING_ACCOUNT</source>
        <translation>Account:</translation>
    </message>
    <message>
        <source>IDS_GROUPSETTING_CREATETIME</source>
        <translation>Created:</translation>
    </message>
    <message>
        <source>IDS_GROUPSETTING_CREATOR</source>
        <translation>Owner:</translation>
    </message>
    <message>
        <source>IDS_GROUPSETTING_NAME</source>
        <translation>Name:</translation>
    </message>
    <message>
        <source>IDS_GROUPTAB_CHAT</source>
        <translation>Chat</translation>
    </message>
    <message>
        <source>IDS_GROUPTAB_INVITE</source>
        <translation>Invite</translation>
    </message>
    <message>
        <source>IDS_GROUPTAB_SETTING</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>IDS_GROUPTAB_SHARE</source>
        <translation>Files</translation>
    </message>
    <message>
        <source>IDS_GROUP_ADDMEMBER</source>
        <translation>Add Members</translation>
    </message>
    <message>
        <source>IDS_GROUP_CANCEL_ADMIN</source>
        <translation>Remove Administrator</translation>
    </message>
    <message>
        <source>IDS_GROUP_DEL</source>
        <translation>The group "%1" was dismissed</translation>
    </message>
    <message>
        <source>IDS_GROUP_ERR_NO_ACCOUNT</source>
        <translation>The account does not exist.</translation>
    </message>
    <message>
        <source>IDS_GROUP_ERR_NO_APPKEY</source>
        <translation>The enterprise key is not valid.</translation>
    </message>
    <message>
        <source>IDS_GROUP_ERR_NO_RIGHT</source>
        <translation>You have no right to do this.</translation>
    </message>
    <message>
        <source>IDS_GROUP_ERR_TEAM_BULLETIN_ADD</source>
        <translation>The announcement could not be published.</translation>
    </message>
    <message>
        <source>IDS_GROUP_ERR_TEAM_BULLETIN_NOT_EXISTS</source>
        <translation>The announcement does not exist.</translation>
    </message>
    <message>
        <source>IDS_GROUP_ERR_TEAM_MEMBER_FULL</source>
        <translation>The group is full.</translation>
    </message>
    <message>
        <source>IDS_GROUP_ERR_TEAM_MEMBER_NOT_EXISTS</source>
        <translation>The member is not in the group.</translation>
    </message>
    <message>
        <source>IDS_GROUP_ERR_TEAM_NOT_EXISTS</source>
        <translation>The group does not exist.</translation>
    </message>
    <message>
        <source>IDS_GROUP_ERR_TEAM_PARAM_ERROR</source>
        <translation>The request was not valid.</translation>
    </message>
    <message>
        <source>IDS_GROUP_ERR_TEAM_REJECT_ADD_MEMBER</source>
        <translation>The group refuses new members.</translation>
    </message>
    <message>
        <source>IDS_GROUP_ERR_TEAM_SHAREFILE_ADD</source>
        <translation>The shared file could not be added.</translation>
    </message>
    <message>
        <source>IDS_GROUP_ERR_TEAM_SHAREFILE_NOT_EXISTS</source>
        <translation>The shared file does not exist.</translation>
    </message>
    <message>
        <source>IDS_GROUP_FILESHARE_FILE_NOTIFY_DELETE</source>
        <translation>%1 deleted a shared file%2</translation>
    </message>
    <message>
        <source>IDS_GROUP_FILESHARE_FILE_NOTIFY_NEW</source>
        <translation>%1 shared the file "%2"</translation>
    </message>
    <message>
        <source>IDS_GROUP_INVITE_ADDGROUP</source>
        <translation> invites you to join the group </translation>
    </message>
    <message>
        <source>IDS_GROUP_KICKOUT</source>
        <translation>%1 was removed from the group</translation>
    </message>
    <message>
        <source>IDS_GROUP_MEMBER_ADDED</source>
        <translation>%1 joined the group</translation>
    </message>
    <message>
        <source>IDS_GROUP_MEMBER_DELETED</source>
        <translation>%1 left the group</translation>
    </message>
    <message>
        <source>IDS_GROUP_MYDISCUSSION</source>
        <translation>Discussion group</translation>
    </message>
    <message>
        <source>IDS_GROUP_MYGROUP</source>
        <translation>Groups</translation>
    </message>
    <message>
        <source>IDS_GROUP_MY_CREATE</source>
        <translation>Groups I Created</translation>
    </message>
    <message>
        <source>IDS_GROUP_NAME</source>
        <translation>Name of the group:</translation>
    </message>
    <message>
        <source>IDS_GROUP_NAME_ERROR</source>
        <translation>This group name cannot be used.</translation>
    </message>
    <message>
        <source>IDS_GROUP_OTHER_CREATE</source>
        <translation>Groups I Joined</translation>
    </message>
    <message>
        <source>IDS_GROUP_REFUSE_JOIN_GROUP</source>
        <translation>The request to join the group was refused</translation>
    </message>
    <message>
        <source>IDS_GROUP_SETTING_ADD_MEMBER</source>
        <translation>Add</translation>
    </message>
    <message>
        <source>IDS_GROUP_SETTING_DEL_MEMBER</source>
        <translation>Remove Member</translation>
    </message>
    <message>
        <source>IDS_GROUP_SETTING_SET_ADMINISTRATOR</source>
        <translation>Make Administrator</translation>
    </message>
    <message>
        <source>IDS_GROUP_SETTING_TRANSFER</source>
        <translation>Transfer Group</translation>
    </message>
    <message>
        <source>IDS_GROUP_TOOLTIP</source>
        <translation>Groups</translation>
    </message>
    <message>
        <source>IDS_HEADPHOTO_EDIT</source>
        <translation>Change Head Photo</translation>
    </message>
    <message>
        <source>IDS_HEADPHOTO_LOCAL</source>
        <translation>Open picture</translation>
    </message>
    <message>
        <source>IDS_HEADPHOTO_PREVIEW</source>
        <translation>Preview</translation>
    </message>
    <message>
        <source>IDS_HEADPHOTO_SYSTEM</source>
        <translation>System</translation>
    </message>
    <message>
        <source>IDS_HEADPHOTO_USERDEFINE</source>
        <translation>Custom</translation>
    </message>
    <message>
        <source>IDS_HISTORY_DIALOG_TAB_CONTACTS</source>
        <translation>Contacts</translation>
    </message>
    <message>
        <source>IDS_HISTORY_DIALOG_TAB_GROUP</source>
        <translation>Groups</translation>
    </message>
    <message>
        <source>IDS_HISTORY_SERVICE</source>
        <translation>Services</translation>
    </message>
    <message>
        <source>IDS_IM_CONSOLE</source>
        <translation>System</translation>
    </message>
    <message>
        <source>IDS_INFORMATION_CHANGE_PHOTO</source>
        <translation>Change the photo</translation>
    </message>
    <message>
        <source>IDS_INFORMATION_SETTING</source>
        <translation>My profile</translation>
    </message>
    <message>
        <source>IDS_INFORMATON_DEPARTMENT</source>
        <translation>Department</translation>
    </message>
    <message>
        <source>IDS_INFORMATON_EMAIL</source>
        <translation>E-mail</translation>
    </message>
    <message>
        <source>IDS_INFORMATON_JOB_NUMBER</source>
        <translation>Job number</translation>
    </message>
    <message>
        <source>IDS_INFORMATON_MOBILE</source>
        <translation>Mobile</translation>
    </message>
    <message>
        <source>IDS_INFORMATON_POSITION</source>
        <translation>Position</translation>
    </message>
    <message>
        <source>IDS_INFORMATON_SIP</source>
        <translation>SIP phone</translation>
    </message>
    <message>
        <source>IDS_INFORMATON_VELKA_NUM</source>
        <translation>Velka number</translation>
    </message>
    <message>
        <source>IDS_INFORMATON_WORKADDRESS</source>
        <translation>Work address</translation>
    </message>
    <message>
        <source>IDS_INFORMATON_WORKPHONE</source>
        <translation>Work phone</translation>
    </message>
    <message>
        <source>IDS_INPUT_SEARCHKEY</source>
        <translation>Enter a search keyword</translation>
    </message>
    <message>
        <source>IDS_INVALID_PIC_FORMAT</source>
        <translation>The file is not a picture, or its format is not supported.</translation>
    </message>
    <message>
        <source>IDS_Initiate_Conversation</source>
        <translation>Chat</translation>
    </message>
    <message>
        <source>IDS_JID_GROUPNOTIFY</source>
        <translation>Group Notifications</translation>
    </message>
    <message>
        <source>IDS_JINGLEERR_XMPPJrnoright</source>
        <translation>%1 files are selected.%3You may delete %2 of them.</translation>
    </message>
    <message>
        <source>IDS_KICKDISCUSSION</source>
        <translation>Remove Member</translation>
    </message>
    <message>
        <source>IDS_LOADING_SHAREFILE_LIST</source>
        <translation>Loading the group's files...</translation>
    </message>
    <message>
        <source>IDS_LOAD_MORE_MESSAGE</source>
        <translation>Load more messages</translation>
    </message>
    <message>
        <source>IDS_LOCATE_TO_ORGANIZATION</source>
        <translation>Show in the organisation</translation>
    </message>
    <message>
        <source>IDS_LOGIN</source>
        <translation>Sign in</translation>
    </message>
    <message>
        <source>IDS_LOGIN_AUTO_LOGIN</source>
        <translation>Sign in automatically</translation>
    </message>
    <message>
        <source>IDS_LOGIN_FIND_PASSWORD</source>
        <translation>Forgot password</translation>
    </message>
    <message>
        <source>IDS_LOGIN_LOGIN_NOW</source>
        <translation>Signing in</translation>
    </message>
    <message>
        <source>IDS_LOGIN_PASSWORD</source>
        <translation>Password</translation>
    </message>
    <message>
        <source>IDS_LOGIN_REMEMBER_PASSWORD</source>
        <translation>Remember password</translation>
    </message>
    <message>
        <source>IDS_LOGIN_SETTING_DOMAIN</source>
        <translation>Server</translation>
    </message>
    <message>
        <source>IDS_LOGIN_SETTING_PORT</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>IDS_LOGIN_SETTING_TITLE</source>
        <translation>Server settings</translation>
    </message>
    <message>
        <source>IDS_LOGIN_USERNAME</source>
        <translation>Account</translation>
    </message>
    <message>
        <source>IDS_MAINUI_SEARCH_CLEAR</source>
        <translation>Clear the search history</translation>
    </message>
    <message>
        <source>IDS_MEMBER_KICKED</source>
        <translation>Your account signed in elsewhere; you were signed out here.</translation>
    </message>
    <message>
        <source>IDS_MEMBER_LOGIN_FAILED_ACCOUNT</source>
        <translation>The account or password is wrong.</translation>
    </message>
    <message>
        <source>IDS_MEMBER_LOGIN_FAILED_HOST</source>
        <translation>The server cannot be reached</translation>
    </message>
    <message>
        <source>IDS_MEMBER_LOGIN_FAILED_NAME_PASSWORD_EMPTY</source>
        <translation>Please enter your account and password.</translation>
    </message>
    <message>
        <source>IDS_MEMBER_LOGIN_FAILED_NETWORK</source>
        <translation>The network is not connected.</translation>
    </message>
    <message>
        <source>IDS_MEMBER_SEARCH_NONE</source>
        <translation>No member found</translation>
    </message>
    <message>
        <source>IDS_MENU_ADDFRIEND</source>
        <translation>Add as Contact</translation>
    </message>
    <message>
        <source>IDS_MENU_ADD_EXPRESSION</source>
        <translation>Add Expression</translation>
    </message>
    <message>
        <source>IDS_MENU_ADD_FAVORATE</source>
        <translation>Add to favorites</translation>
    </message>
    <message>
        <source>IDS_MENU_ATMEMBER</source>
        <translation>Mention</translation>
    </message>
    <message>
        <source>IDS_MENU_CHAT</source>
        <translation>Send Message</translation>
    </message>
    <message>
        <source>IDS_MENU_CONVERSATION_REMOVE</source>
        <translation>Remove from Recent</translation>
    </message>
    <message>
        <source>IDS_MENU_CONVERSATION_TOP</source>
        <translation>Pin to Top</translation>
    </message>
    <message>
        <source>IDS_MENU_DEL_GROUP</source>
        <translation>Delete Group</translation>
    </message>
    <message>
        <source>IDS_MENU_DISCUSSION_MODIFY_SUBJECT</source>
        <translation>Change Subject</translation>
    </message>
    <message>
        <source>IDS_MENU_EXPRESSION_SETTING</source>
        <translation>Expression Settings</translation>
    </message>
    <message>
        <source>IDS_MENU_GROUP_DISSOLUTION</source>
        <translation>Dismiss group</translation>
    </message>
    <message>
        <source>IDS_MENU_GROUP_MESSAGE_SETTING</source>
        <translation>Message Settings</translation>
    </message>
    <message>
        <source>IDS_MENU_GROUP_SEARCH</source>
        <translation>Find Group</translation>
    </message>
    <message>
        <source>IDS_MENU_HISTROY</source>
        <translation>Chat History</translation>
    </message>
    <message>
        <source>IDS_MENU_INFORMATION</source>
        <translation>View Profile</translation>
    </message>
    <message>
        <source>IDS_MENU_MANAGER_EXPRESSION</source>
        <translation>Manage Expressions</translation>
    </message>
    <message>
        <source>IDS_MENU_NEW_DISCUSSION</source>
        <translation>New Discussion</translation>
    </message>
    <message>
        <source>IDS_MENU_NEW_GROUP</source>
        <translation>New Contact Group</translation>
    </message>
    <message>
        <source>IDS_MENU_REFRESH_ORGANIZAION</source>
        <translation>Refresh Directory</translation>
    </message>
    <message>
        <source>IDS_MENU_RENAME</source>
        <translation>Rename</translation>
    </message>
    <message>
        <source>IDS_MENU_RESENDMSG</source>
        <translation>Resend</translation>
    </message>
    <message>
        <source>IDS_MENU_SEND_FILE</source>
        <translation>Send File</translation>
    </message>
    <message>
        <source>IDS_MESSAGEDIALOG_HISTORY_CONTACTS</source>
        <translation>Contacts</translation>
    </message>
    <message>
        <source>IDS_MESSAGEDIALOG_HISTORY_COUNT</source>
        <translation> new</translation>
    </message>
    <message>
        <source>IDS_MESSAGEDIALOG_HISTORY_DISCUSSION</source>
        <translation>Discussions</translation>
    </message>
    <message>
        <source>IDS_MESSAGEDIALOG_HISTORY_GROUP</source>
        <translation>Groups</translation>
    </message>
    <message>
        <source>IDS_MESSAGE_ADD_FAVORATE_FAILED</source>
        <translation>Could not add to favourites</translation>
    </message>
    <message>
        <source>IDS_MESSAGE_ADD_FAVORATE_SUCCESS</source>
        <translation>Added to favourites</translation>
    </message>
    <message>
        <source>IDS_MESSAGE_CONFIRM_REMOVEGROUPMEMBER</source>
        <translation>Do you want to remove the selected member from the group?</translation>
    </message>
    <message>
        <source>IDS_MESSAGE_EXPORT</source>
        <translation>Export messages</translation>
    </message>
    <message>
        <source>IDS_MESSAGE_EXPORT_FAILED</source>
        <translation>The messages could not be exported.</translation>
    </message>
    <message>
        <source>IDS_MESSAGE_FAVORITE_TIME</source>
        <translation>Saved:</translation>
    </message>
    <message>
        <source>IDS_MESSAGE_FILE_STATUS_RECVING</source>
        <translation>Receiving</translation>
    </message>
    <message>
        <source>IDS_MESSAGE_FILE_STATUS_SENDFAILED</source>
        <translation>Sending failed</translation>
    </message>
    <message>
        <source>IDS_MESSAGE_FILE_STATUS_SENDING</source>
        <translation>Sending</translation>
    </message>
    <message>
        <source>IDS_MESSAGE_FROM</source>
        <translation>From:</translation>
    </message>
    <message>
        <source>IDS_MESSAGE_GET_VIBRATE</source>
        <translation>%1 sent you a vibration</translation>
    </message>
    <message>
        <source>IDS_MESSAGE_GET_YOURSELF</source>
        <translation>You</translation>
    </message>
    <message>
        <source>IDS_MESSAGE_GROUPHELPER_UNREADED</source>
        <translation>%1 unread messages</translation>
    </message>
    <message>
        <source>IDS_MESSAGE_GROUP_REJECTALL</source>
        <translation>This group does not accept new members.</translation>
    </message>
    <message>
        <source>IDS_MESSAGE_HISTORY_DIALOG_MESSAGE</source>
        <translation>Messages</translation>
    </message>
    <message>
        <source>IDS_MESSAGE_HISTORY_DIALOG_NOTICE</source>
        <translation>Notices</translation>
    </message>
    <message>
        <source>IDS_MESSAGE_HISTORY_DIALOG_OMIT</source>
        <translation>Ignore</translation>
    </message>
    <message>
        <source>IDS_MESSAGE_HISTORY_DIALOG_OMITALL</source>
        <translation>Ignore All</translation>
    </message>
    <message>
        <source>IDS_MESSAGE_HISTORY_DIALOG_OPEN</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>IDS_MESSAGE_HISTORY_DIALOG_OPENALL</source>
        <translation>Open All</translation>
    </message>
    <message>
        <source>IDS_MESSAGE_HISTORY_DIALOG_REPLY</source>
        <translation>Reply:</translation>
    </message>
    <message>
        <source>IDS_MESSAGE_HISTORY_DIALOG_TITLE</source>
        <translation>Message Box</translation>
    </message>
    <message>
        <source>IDS_MESSAGE_MYSHARE_TITLE</source>
        <translation>Shared content</translation>
    </message>
    <message>
        <source>IDS_MESSAGE_NEW_BULLETIN</source>
        <translation>%1 published a new bulletin</translation>
    </message>
    <message>
        <source>IDS_MESSAGE_NOTIFY_TEAMINFO_CHANGED</source>
        <translation>%1 changed the group's information</translation>
    </message>
    <message>
        <source>IDS_MESSAGE_ONLINE_FILE_CANCEL</source>
        <translation>The file transfer was cancelled</translation>
    </message>
    <message>
        <source>IDS_MESSAGE_ONLINE_FILE_FINISH</source>
        <translation>The file transfer is finished</translation>
    </message>
    <message>
        <source>IDS_MESSAGE_PROGRAM_SET</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>IDS_MESSAGE_READ</source>
        <translation>Read</translation>
    </message>
    <message>
        <source>IDS_MESSAGE_READLIST</source>
        <translation>Read List</translation>
    </message>
    <message>
        <source>IDS_MESSAGE_SEND_HONGBAO</source>
        <translation>[Red packet, open it on the phone]</translation>
    </message>
    <message>
        <source>IDS_MESSAGE_SEND_HONGBAO_TIP</source>
        <translation>[Red packet, open it on the phone]</translation>
    </message>
    <message>
        <source>IDS_MESSAGE_SNHELPER_UNREADED</source>
        <translation>%1 unread messages</translation>
    </message>
    <message>
        <source>IDS_MESSAGE_TRANSFER_GROUP</source>
        <translation>The group was handed over to %1</translation>
    </message>
    <message>
        <source>IDS_MESSAGE_TYPE_ALL</source>
        <translation>All</translation>
    </message>
    <message>
        <source>IDS_MESSAGE_TYPE_FILE</source>
        <translation>File</translation>
    </message>
    <message>
        <source>IDS_MESSAGE_TYPE_IMAGE</source>
        <translation>Image</translation>
    </message>
    <message>
        <source>IDS_MESSAGE_TYPE_TEXT</source>
        <translation>Text</translation>
    </message>
    <message>
        <source>IDS_MESSAGE_TYPE_VOICE</source>
        <translation>Voice</translation>
    </message>
    <message>
        <source>IDS_MESSAGE_UNREAD</source>
        <translation>Unread</translation>
    </message>
    <message>
        <source>IDS_MOREHISTORY_TOOLTIP</source>
        <translation>More history</translation>
    </message>
    <message>
        <source>IDS_MOVE_CONTACTS_TO</source>
        <translation>Move to</translation>
    </message>
    <message>
        <source>IDS_MOVE_TO</source>
        <translation>Move to</translation>
    </message>
    <message>
        <source>IDS_MSGBODY_FILE</source>
        <translation>[File]</translation>
    </message>
    <message>
        <source>IDS_MSGCONFIRM_ALLREADED</source>
        <translation>All read</translation>
    </message>
    <message>
        <source>IDS_MSGCONFIRM_UNREADED</source>
        <translation>%1 unread</translation>
    </message>
    <message>
        <source>IDS_MYFAVORITE_LOCATION</source>
        <translation>Location</translation>
    </message>
    <message>
        <source>IDS_MYLOCATION_TITLE</source>
        <translation>[Location]</translation>
    </message>
    <message>
        <source>IDS_MYSHARE_MESSAGE_BODY</source>
        <translation>[Shared content, view it on the phone]</translation>
    </message>
    <message>
        <source>IDS_NAME</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>IDS_NETDISK_BTN_DELETE</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>IDS_NETDISK_BTN_VIEWSHARE</source>
        <translation>View</translation>
    </message>
    <message>
        <source>IDS_NETDISK_SEL_TYPE_ALL</source>
        <translation>All</translation>
    </message>
    <message>
        <source>IDS_NETDISK_TRANSFER</source>
        <translation>Forward</translation>
    </message>
    <message>
        <source>IDS_NETWORK_TEST_DLGTITLE</source>
        <translation>Connection test</translation>
    </message>
    <message>
        <source>IDS_NETWORK_TEST_ERROR_ConnectionRefused</source>
        <translation>The server refused the connection</translation>
    </message>
    <message>
        <source>IDS_NETWORK_TEST_ERROR_HostNotFound</source>
        <translation>The server was not found</translation>
    </message>
    <message>
        <source>IDS_NETWORK_TEST_ERROR_Network</source>
        <translation>The network is unreachable</translation>
    </message>
    <message>
        <source>IDS_NETWORK_TEST_ERROR_RemoteHostClosed</source>
        <translation>The server closed the connection</translation>
    </message>
    <message>
        <source>IDS_NETWORK_TEST_ERROR_SocketAccess</source>
        <translation>The connection is not allowed</translation>
    </message>
    <message>
        <source>IDS_NETWORK_TEST_STATE_BoundState</source>
        <translation>Bound</translation>
    </message>
    <message>
        <source>IDS_NETWORK_TEST_STATE_ClosingState</source>
        <translation>Closing</translation>
    </message>
    <message>
        <source>IDS_NETWORK_TEST_STATE_ConnectedState</source>
        <translation>Connected</translation>
    </message>
    <message>
        <source>IDS_NETWORK_TEST_STATE_Connecting</source>
        <translation>Connecting</translation>
    </message>
    <message>
        <source>IDS_NETWORK_TEST_STATE_HostLookup</source>
        <translation>Looking up the server</translation>
    </message>
    <message>
        <source>IDS_NETWORK_TEST_STATE_Unconnected</source>
        <translation>Not connected</translation>
    </message>
    <message>
        <source>IDS_NETWORK_TEST_TESTBUTTON</source>
        <translation>Test connection</translation>
    </message>
    <message>
        <source>IDS_NEWDISCUSSION_ADD_DISCUSSION_MEMBER</source>
        <translation>Add Members</translation>
    </message>
    <message>
        <source>IDS_NEWDISCUSSION_FAIL</source>
        <translation>The discussion could not be created.</translation>
    </message>
    <message>
        <source>IDS_NEWDISCUSSION_SUBJECT</source>
        <translation>Subject</translation>
    </message>
    <message>
        <source>IDS_NEWDISCUSSION_SUCCESS</source>
        <translation>The discussion was created.</translation>
    </message>
    <message>
        <source>IDS_NEWGROUPDAILOG_COUNT</source>
        <translation> people</translation>
    </message>
    <message>
        <source>IDS_NEWGROUP_ADDGROUP_INVITETYPE</source>
        <translation>Inviting members</translation>
    </message>
    <message>
        <source>IDS_NEWGROUP_ADDGROUP_VERIFICATION</source>
        <translation>Joining the group</translation>
    </message>
    <message>
        <source>IDS_NEWGROUP_ALLOW_EVERYONE</source>
        <translation>Anyone may join</translation>
    </message>
    <message>
        <source>IDS_NEWGROUP_ALLOW_INVITE</source>
        <translation>Members may invite others</translation>
    </message>
    <message>
        <source>IDS_NEWGROUP_FORIBIDEN</source>
        <translation>The group could not be created.</translation>
    </message>
    <message>
        <source>IDS_NEWGROUP_GROUP_NAME</source>
        <translation>Group name</translation>
    </message>
    <message>
        <source>IDS_NEWGROUP_NAME_EMPTY</source>
        <translation>Please enter the group name.</translation>
    </message>
    <message>
        <source>IDS_NEWGROUP_NEED_VERIFICATION</source>
        <translation>Approval needed</translation>
    </message>
    <message>
        <source>IDS_NEWGROUP_NOT_ALLOW</source>
        <translation>Nobody may join</translation>
    </message>
    <message>
        <source>IDS_NEWGROUP_SUCCESS</source>
        <translation>The group was created.</translation>
    </message>
    <message>
        <source>IDS_NEW_CONTACTS_GROUP_ERROR</source>
        <translation>A group of this name exists already.</translation>
    </message>
    <message>
        <source>IDS_NEW_CONTACTS_GROUP_NAME_EMPTY</source>
        <translation>The name of a contact group cannot be empty.</translation>
    </message>
    <message>
        <source>IDS_NOTIFY_ADD_GROUPMEMBER</source>
        <translation>%1 became a manager of the group</translation>
    </message>
    <message>
        <source>IDS_NOTIFY_REMOVE_GROUPMEMBER</source>
        <translation>%1 is no longer a manager of the group</translation>
    </message>
    <message>
        <source>IDS_NOTIFY_SUBJECT_TITLE</source>
        <translation>Subject: </translation>
    </message>
    <message>
        <source>IDS_NO_FAVORITE_CONTENT</source>
        <translation>No favourites yet</translation>
    </message>
    <message>
        <source>IDS_NO_RECENT_MESSAGE</source>
        <translation>No recent conversations</translation>
    </message>
    <message>
        <source>IDS_NO_SHARE_FILE</source>
        <translation>No files are shared in this group yet</translation>
    </message>
    <message>
        <source>IDS_New_Discussion</source>
        <translation>Discuss</translation>
    </message>
    <message>
        <source>IDS_OPEN_MORE_HISTORY_HEAD</source>
        <translation>For older messages, </translation>
    </message>
    <message>
        <source>IDS_OPEN_MORE_HISTORY_TAIL</source>
        <translation>open the message history</translation>
    </message>
    <message>
        <source>IDS_ORGANIZATION_LOADING_TEXT</source>
        <translation>Loading...</translation>
    </message>
    <message>
        <source>IDS_ORGANIZATION_TITLE</source>
        <translation>Organisation</translation>
    </message>
    <message>
        <source>IDS_OTHER_SIDE_DISCONNET</source>
        <translation>The other side has disconnected.</translation>
    </message>
    <message>
        <source>IDS_P2PMSG_READED</source>
        <translation>Read</translation>
    </message>
    <message>
        <source>IDS_P2PMSG_UNREADED</source>
        <translation>Unread</translation>
    </message>
    <message>
        <source>IDS_PHONE_OFFLINE</source>
        <translation>Phone offline</translation>
    </message>
    <message>
        <source>IDS_PHONE_ONLINE</source>
        <translation>Phone online</translation>
    </message>
    <message>
        <source>IDS_PICTURE_SAVEAS_FILENAME</source>
        <translation>Picture %1</translation>
    </message>
    <message>
        <source>IDS_PLEASE_INPUT_GROUP_NAME</source>
        <translation>Enter the name of the contact group:</translation>
    </message>
    <message>
        <source>IDS_PLEASE_SELECT_USER</source>
        <translation>Choose People</translation>
    </message>
    <message>
        <source>IDS_PRESENCE_MobileOnline</source>
        <translation>Mobile online</translation>
    </message>
    <message>
        <source>IDS_PRESENCE_PCOnline</source>
        <translation>Online</translation>
    </message>
    <message>
        <source>IDS_PRESENCE_RosterPswOffline</source>
        <translation>Offline</translation>
    </message>
    <message>
        <source>IDS_PRESENCE_RosterPswOnline</source>
        <translation>Online (PC and mobile)</translation>
    </message>
    <message>
        <source>IDS_PROMPT_CANNOT_DELETE_GROUP_OWNER</source>
        <translation>The group owner cannot be removed.</translation>
    </message>
    <message>
        <source>IDS_PROMPT_GROUP_ADMIN_TOOMANY</source>
        <translation>The group has as many administrators as it may have.</translation>
    </message>
    <message>
        <source>IDS_PROMPT_GROUP_MEMBER_TOOLITTLE</source>
        <translation>A group needs at least %1 members, you included.</translation>
    </message>
    <message>
        <source>IDS_PROMPT_GROUP_NAME_TOOLONG</source>
        <translation>A group name can have at most %1 characters.</translation>
    </message>
    <message>
        <source>IDS_PROMPT_USERSIGN_TOOLONG</source>
        <translation>The signature may have at most %1 characters.</translation>
    </message>
    <message>
        <source>IDS_RECEIVE_SAVEAS_FILE</source>
        <translation>Save as</translation>
    </message>
    <message>
        <source>IDS_RECEIVE_SAVE_FILE</source>
        <translation>Receive</translation>
    </message>
    <message>
        <source>IDS_RECORDER_NODEVICE</source>
        <translation>No microphone was found.</translation>
    </message>
    <message>
        <source>IDS_REMOTEHELP_REQUEST_CONTROL</source>
        <translation>Request control</translation>
    </message>
    <message>
        <source>IDS_REMOTEHELP_REQUEST_HELP</source>
        <translation>Request help</translation>
    </message>
    <message>
        <source>IDS_REQUEST_SEND</source>
        <translation>Your request has been sent.</translation>
    </message>
    <message>
        <source>IDS_ROMAMSG_GET_ALLITEMS</source>
        <translation>All messages</translation>
    </message>
    <message>
        <source>IDS_ROMAMSG_GET_ITEMCOUNTS</source>
        <translation>The latest %1 messages</translation>
    </message>
    <message>
        <source>IDS_ROMAMSG_TIP_ROAMING</source>
        <translation>Fetching roaming messages...</translation>
    </message>
    <message>
        <source>IDS_ROMAMSG_TITLE</source>
        <translation>Fetch roaming messages</translation>
    </message>
    <message>
        <source>IDS_SCREEN_CAPTURE_FILENAME</source>
        <translation>Screenshot%1.png</translation>
    </message>
    <message>
        <source>IDS_SCREEN_CAPTURE_SAVE_FAILED</source>
        <translation>The screenshot could not be saved as %1.</translation>
    </message>
    <message>
        <source>IDS_SEARCHHISTORY_TOOLTIP</source>
        <translation>Search the history</translation>
    </message>
    <message>
        <source>IDS_SEARCH_COTACTS_GROUP_ORGANZIATION</source>
        <translation>Search contacts, groups, organization</translation>
    </message>
    <message>
        <source>IDS_SEARCH_COTACTS_ORGANZIATION</source>
        <translation>Search contacts, organization</translation>
    </message>
    <message>
        <source>IDS_SEARCH_GROUP_INPUT_GROUP_NAME</source>
        <translation>Enter a group name</translation>
    </message>
    <message>
        <source>IDS_SEARCH_HISTORY_BTN_TITLE</source>
        <translation>Search</translation>
    </message>
    <message>
        <source>IDS_SEARCH_HISTORY_CONTENT_TITLE</source>
        <translation>Content:</translation>
    </message>
    <message>
        <source>IDS_SEARCH_HISTORY_RANGE_1MONTH</source>
        <translation>Last month</translation>
    </message>
    <message>
        <source>IDS_SEARCH_HISTORY_RANGE_1YEAR</source>
        <translation>Last year</translation>
    </message>
    <message>
        <source>IDS_SEARCH_HISTORY_RANGE_3MONTH</source>
        <translation>Last three months</translation>
    </message>
    <message>
        <source>IDS_SEARCH_HISTORY_RANGE_ALL</source>
        <translation>All time</translation>
    </message>
    <message>
        <source>IDS_SEARCH_HISTORY_RANGE_TITLE</source>
        <translation>Range:</translation>
    </message>
    <message>
        <source>IDS_SELECTED_MEMBER</source>
        <translation>Chosen</translation>
    </message>
    <message>
        <source>IDS_SELECT_CONTACTS_GROUP</source>
        <translation>Choose the contact group:</translation>
    </message>
    <message>
        <source>IDS_SENDMSG_DIALOG_RECEIPT</source>
        <translation>Ask for a receipt</translation>
    </message>
    <message>
        <source>IDS_SENDMSG_DIALOG_SUBJECT</source>
        <translation>Subject:</translation>
    </message>
    <message>
        <source>IDS_SENDMSG_DIALOG_TARGET</source>
        <translation>To</translation>
    </message>
    <message>
        <source>IDS_SENDMSG_DIALOG_TITLE</source>
        <translation>Send notice</translation>
    </message>
    <message>
        <source>IDS_SEND_EMAIL</source>
        <translation>E-mail</translation>
    </message>
    <message>
        <source>IDS_SEND_MESSAGE_CONTENT_BLANK</source>
        <translation>You cannot send an empty message.</translation>
    </message>
    <message>
        <source>IDS_SEND_MESSAGE_CONTENT_LONG_TEXT</source>
        <translation>A message may hold at most %1 characters.</translation>
    </message>
    <message>
        <source>IDS_SEND_MESSAGE_TOOMUCH_EMOTION</source>
        <translation>A message may hold at most %1 emoji.</translation>
    </message>
    <message>
        <source>IDS_SEND_NOFITY_DIALOG_NOT_SENT</source>
        <translation>Notices cannot be delivered from this client yet: nothing was sent.</translation>
    </message>
    <message>
        <source>IDS_SEND_NOFITY_DIALOG_SUBJECT_BLANK</source>
        <translation>Enter a subject.</translation>
    </message>
    <message>
        <source>IDS_SEND_NOFITY_DIALOG_TARGET_BLANK</source>
        <translation>Choose who gets the notice.</translation>
    </message>
    <message>
        <source>IDS_SEND_NOFITY_DIALOG_TARGET_NO_MEMBER</source>
        <translation>There is nobody to send the notice to.</translation>
    </message>
    <message>
        <source>IDS_SEND_NOFITY_DIALOG_TITLE</source>
        <translation>Notice</translation>
    </message>
    <message>
        <source>IDS_SEND_QUESTION_DIALOG_TITLE</source>
        <translation>Question</translation>
    </message>
    <message>
        <source>IDS_SERVICE_INFOREPORT</source>
        <translation>Reports</translation>
    </message>
    <message>
        <source>IDS_SERVICE_SCHEDULE</source>
        <translation>Schedule</translation>
    </message>
    <message>
        <source>IDS_SERVICE_TOBEDONE</source>
        <translation>To-do</translation>
    </message>
    <message>
        <source>IDS_SETTING_AUTO_LOGOUT_IDLE</source>
        <translation>Sign out when idle</translation>
    </message>
    <message>
        <source>IDS_SETTING_BTN_CLOSE</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>IDS_SETTING_BTN_RESTORE</source>
        <translation>Defaults</translation>
    </message>
    <message>
        <source>IDS_SETTING_BTN_SAVE</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>IDS_SETTING_CHATDLG</source>
        <translation>Chat Window</translation>
    </message>
    <message>
        <source>IDS_SETTING_COMBINEDLG</source>
        <translation>Combine chat windows</translation>
    </message>
    <message>
        <source>IDS_SETTING_DISPLAY_PANEL_AUDOHIDE</source>
        <translation>Hide the main panel at the screen edge</translation>
    </message>
    <message>
        <source>IDS_SETTING_FILEMANAGER</source>
        <translation>Files</translation>
    </message>
    <message>
        <source>IDS_SETTING_FILEMANAGER_QUICKREPLYPHRASE</source>
        <translation>Quick Reply</translation>
    </message>
    <message>
        <source>IDS_SETTING_GROUP_MUTE_HELPER</source>
        <translation>Collect in Group Helper</translation>
    </message>
    <message>
        <source>IDS_SETTING_GROUP_MUTE_NO</source>
        <translation>Receive and Alert</translation>
    </message>
    <message>
        <source>IDS_SETTING_GROUP_MUTE_NOALARM</source>
        <translation>Receive without Alert</translation>
    </message>
    <message>
        <source>IDS_SETTING_LANGUAGE</source>
        <translation>Language</translation>
    </message>
    <message>
        <source>IDS_SETTING_LANGUAGE_CHS</source>
        <translation>简体中文</translation>
    </message>
    <message>
        <source>IDS_SETTING_LANGUAGE_ENU</source>
        <translation>English</translation>
    </message>
    <message>
        <source>IDS_SETTING_LANGUAGE_JP</source>
        <translation>日本語</translation>
    </message>
    <message>
        <source>IDS_SETTING_LANGUAGE_WARNINGMSG</source>
        <translation>The new language takes effect the next time the program starts.</translation>
    </message>
    <message>
        <source>IDS_SETTING_LOGIN</source>
        <translation>Login</translation>
    </message>
    <message>
        <source>IDS_SETTING_PANEL</source>
        <translation>Main Panel</translation>
    </message>
    <message>
        <source>IDS_SETTING_PANEL_CLOSE_EXIT</source>
        <translation>Exit the program</translation>
    </message>
    <message>
        <source>IDS_SETTING_PANEL_CLOSE_HIDE</source>
        <translation>Minimise to the tray</translation>
    </message>
    <message>
        <source>IDS_SETTING_PANEL_CLOSE_TIP</source>
        <translation>When the main panel is closed:</translation>
    </message>
    <message>
        <source>IDS_SETTING_PANEL_POPUP_PROMPT</source>
        <translation>Pop up on new messages</translation>
    </message>
    <message>
        <source>IDS_SETTING_PANEL_TOP</source>
        <translation>Keep the main panel on top</translation>
    </message>
    <message>
        <source>IDS_SETTING_QUICK_REPLY_PHRASE_ADD</source>
        <translation>Add</translation>
    </message>
    <message>
        <source>IDS_SETTING_QUICK_REPLY_PHRASE_PROMPT</source>
        <translation>Phrases for quick replies:</translation>
    </message>
    <message>
        <source>IDS_SETTING_QUICK_REPLY_PHRASE_REMOVE</source>
        <translation>Remove</translation>
    </message>
    <message>
        <source>IDS_SETTING_SAVE_FAILED</source>
        <translation>The settings could not be saved.</translation>
    </message>
    <message>
        <source>IDS_SETTING_SAVE_SUCCESS</source>
        <translation>Settings saved.</translation>
    </message>
    <message>
        <source>IDS_SETTING_SECURITY</source>
        <translation>Security</translation>
    </message>
    <message>
        <source>IDS_SETTING_SECURITY_CHANGE_WEBBROWSER</source>
        <translation>Change</translation>
    </message>
    <message>
        <source>IDS_SETTING_SECURITY_OPEN_WEBBROWSER</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>IDS_SETTING_SECURITY_SET_IE</source>
        <translation>Default Browser</translation>
    </message>
    <message>
        <source>IDS_SETTING_SECURITY_WEBBROWSER</source>
        <translation>Browser:</translation>
    </message>
    <message>
        <source>IDS_SETTING_SECURITY_WEBBROWSER_ERROR</source>
        <translation>The web browser program does not exist.</translation>
    </message>
    <message>
        <source>IDS_SETTING_SERVICENO_HELPER</source>
        <translation>Service Number Messages</translation>
    </message>
    <message>
        <source>IDS_SETTING_SERVICENO_MUTE_HELPER</source>
        <translation>Collect in Service Number Helper</translation>
    </message>
    <message>
        <source>IDS_SETTING_SHORTCUT</source>
        <translation>Shortcuts</translation>
    </message>
    <message>
        <source>IDS_SETTING_SHORTCUT_OPENSESSION</source>
        <translation>Open messages:</translation>
    </message>
    <message>
        <source>IDS_SETTING_SHORTCUT_SCREENCAPTURE</source>
        <translation>Screen capture:</translation>
    </message>
    <message>
        <source>IDS_SETTING_SHORTCUT_SENDMESSAGE</source>
        <translation>Send message:</translation>
    </message>
    <message>
        <source>IDS_SETTING_SOUND</source>
        <translation>Sound</translation>
    </message>
    <message>
        <source>IDS_SETTING_SOUND_1</source>
        <translation>Sound 1</translation>
    </message>
    <message>
        <source>IDS_SETTING_SOUND_2</source>
        <translation>Sound 2</translation>
    </message>
    <message>
        <source>IDS_SETTING_SOUND_3</source>
        <translation>Sound 3</translation>
    </message>
    <message>
        <source>IDS_SETTING_SOUND_4</source>
        <translation>Sound 4</translation>
    </message>
    <message>
        <source>IDS_SETTING_SOUND_ENABLE</source>
        <translation>Play a sound on new messages</translation>
    </message>
    <message>
        <source>IDS_SETTING_STORAGE_PATH_ERROR</source>
        <translation>The save folder does not exist.</translation>
    </message>
    <message>
        <source>IDS_SETTING_TITLE</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>IDS_SETTING_TREE_SYSTEM_GENERAL_STARTUP</source>
        <translation>Start when the computer starts</translation>
    </message>
    <message>
        <source>IDS_SETTING_TREE_USER_SHORTCUT_OPENLOG</source>
        <translation>Log on or off:</translation>
    </message>
    <message>
        <source>IDS_SETTING_TREE_USER_STORAGE_CHANGEPATH</source>
        <translation>Change</translation>
    </message>
    <message>
        <source>IDS_SETTING_TREE_USER_STORAGE_OPENPATH</source>
        <translation>Open Folder</translation>
    </message>
    <message>
        <source>IDS_SETTING_TREE_USER_STORAGE_PATH</source>
        <translation>Save to:</translation>
    </message>
    <message>
        <source>IDS_SETTING_VIBRATE_IGNORE</source>
        <translation>Ignore window shakes</translation>
    </message>
    <message>
        <source>IDS_SIGN_PLEASE_INPUT_SIGN</source>
        <translation>Write your signature</translation>
    </message>
    <message>
        <source>IDS_SKINCOLOR_TITLE</source>
        <translation>Skin Color</translation>
    </message>
    <message>
        <source>IDS_SN_BUTTON_SUB</source>
        <translation>Subscribe</translation>
    </message>
    <message>
        <source>IDS_SN_BUTTON_UNSUB</source>
        <translation>Unsubscribe</translation>
    </message>
    <message>
        <source>IDS_SN_BUTTON_VIEW</source>
        <translation>View</translation>
    </message>
    <message>
        <source>IDS_SN_MENU_ADDFAVORITE</source>
        <translation>Add to Favorites</translation>
    </message>
    <message>
        <source>IDS_SN_MENU_COPYURL</source>
        <translation>Copy Link</translation>
    </message>
    <message>
        <source>IDS_SN_MENU_OPENBROWSER</source>
        <translation>Open in Browser</translation>
    </message>
    <message>
        <source>IDS_SN_MENU_REFRESH</source>
        <translation>Refresh</translation>
    </message>
    <message>
        <source>IDS_SN_MENU_SENDTOFRIEND</source>
        <translation>Send to Contacts</translation>
    </message>
    <message>
        <source>IDS_SN_NOT_SUPPORT</source>
        <translation>This content is not supported on the desktop.</translation>
    </message>
    <message>
        <source>IDS_SN_NO_HISTORY</source>
        <translation>No history messages</translation>
    </message>
    <message>
        <source>IDS_SN_VIEWDETAIL</source>
        <translation>View details</translation>
    </message>
    <message>
        <source>IDS_SOFT_ABOUT</source>
        <translation>About</translation>
    </message>
    <message>
        <source>IDS_SOFT_UPDATE</source>
        <translation>Check for updates</translation>
    </message>
    <message>
        <source>IDS_SWICTH_ACCOUNT</source>
        <translation>Switch account</translation>
    </message>
    <message>
        <source>IDS_SYNC_ORG</source>
        <translation>Sync</translation>
    </message>
    <message>
        <source>IDS_SYNC_ORG2</source>
        <translation>Sync now</translation>
    </message>
    <message>
        <source>IDS_TAB_HISTORY</source>
        <translation>Chat History</translation>
    </message>
    <message>
        <source>IDS_TAB_PAUSE_CONTROL</source>
        <translation>Control paused</translation>
    </message>
    <message>
        <source>IDS_TAB_REMOTE_HELP</source>
        <translation>Remote help</translation>
    </message>
    <message>
        <source>IDS_TAB_START_CONTROL</source>
        <translation>Control started</translation>
    </message>
    <message>
        <source>IDS_TAB_TITLE_GROUPHELPER</source>
        <translation>Group Assistant</translation>
    </message>
    <message>
        <source>IDS_TAB_TITLE_SNHELPER</source>
        <translation>Service Number Assistant</translation>
    </message>
    <message>
        <source>IDS_TAB_TRANSMIT_FILE</source>
        <translation>File transfers</translation>
    </message>
    <message>
        <source>IDS_TASKMNG_TEXT_VIEW</source>
        <translation>View</translation>
    </message>
    <message>
        <source>IDS_TASKMNG_TITLE</source>
        <translation>[To-do]</translation>
    </message>
    <message>
        <source>IDS_TIP_ATME_TABDIALOG</source>
        <translation>[Mentioned you]</translation>
    </message>
    <message>
        <source>IDS_TIP_ATME_TOOLBAR</source>
        <translation>Someone mentioned you</translation>
    </message>
    <message>
        <source>IDS_TIP_ATME_TRAYDIALOG</source>
        <translation>[Mentioned you]</translation>
    </message>
    <message>
        <source>IDS_TIP_CHANGE_DISCUSSION_SUBJECT</source>
        <translation>Enter the new subject of the discussion:</translation>
    </message>
    <message>
        <source>IDS_TIP_CHATDILOG_CLOSE</source>
        <translation>The message has not been sent. Close the window anyway?</translation>
    </message>
    <message>
        <source>IDS_TIP_GROUP_ALREADY_EXSIT</source>
        <translation>You are already a member of this group.</translation>
    </message>
    <message>
        <source>IDS_TIP_GROUP_TRANSFER</source>
        <translation>Do you want to hand this group over to the selected member?</translation>
    </message>
    <message>
        <source>IDS_TIP_SEND_VIBRATE</source>
        <translation>[Vibration]</translation>
    </message>
    <message>
        <source>IDS_TITLE_AT_ALLMEMBER</source>
        <translation>All Members</translation>
    </message>
    <message>
        <source>IDS_TITLE_GROUP_MANAGER</source>
        <translation>Administrators/members: </translation>
    </message>
    <message>
        <source>IDS_TITLE_MYCOMPUTER</source>
        <translation>My computer</translation>
    </message>
    <message>
        <source>IDS_TRAYMENU_RELOGIN</source>
        <translation>Sign in again</translation>
    </message>
    <message>
        <source>IDS_TRAYMESSAGE_CHECK_ALL</source>
        <translation>Open all</translation>
    </message>
    <message>
        <source>IDS_TRAYMESSAGE_IGNORE_ALL</source>
        <translation>Ignore all</translation>
    </message>
    <message>
        <source>IDS_TRAY_ABOUT</source>
        <translation>About</translation>
    </message>
    <message>
        <source>IDS_TRAY_LOGOUT</source>
        <translation>Sign out</translation>
    </message>
    <message>
        <source>IDS_TRAY_QUIT</source>
        <translation>Quit</translation>
    </message>
    <message>
        <source>IDS_TRAY_SHOW</source>
        <translation>Open VelkaConnect</translation>
    </message>
    <message>
        <source>IDS_TRAY_STATE_BUSY</source>
        <translation>Busy</translation>
    </message>
    <message>
        <source>IDS_TRAY_STATE_DISTORTED</source>
        <translation>Do not disturb</translation>
    </message>
    <message>
        <source>IDS_TRAY_STATE_LEAVE</source>
        <translation>Away</translation>
    </message>
    <message>
        <source>IDS_TRAY_STATE_ONLINE</source>
        <translation>Online</translation>
    </message>
    <message>
        <source>IDS_TRAY_TOOLTIP</source>
        <translation>VelkaConnect</translation>
    </message>
    <message>
        <source>IDS_TRAY_UPDATE</source>
        <translation>Check for updates</translation>
    </message>
    <message>
        <source>IDS_TRY_SYNC_ORG</source>
        <translation>Not found? Sync the organisation:</translation>
    </message>
    <message>
        <source>IDS_UNREAD_MESSAGE_TIPS</source>
        <translation>%1 new messages</translation>
    </message>
    <message>
        <source>IDS_USER_WANT_INPUT</source>
        <translation>Recent searches</translation>
    </message>
    <message>
        <source>IDS_VNC_ALLOW_CONTROL_QUESTION</source>
        <translation>Allow %1 to control your desktop?</translation>
    </message>
    <message>
        <source>IDS_VNC_BTN_DISCONNECT</source>
        <translation>Disconnect</translation>
    </message>
    <message>
        <source>IDS_VNC_BTN_FULLSCREEN</source>
        <translation>Full Screen</translation>
    </message>
    <message>
        <source>IDS_VNC_BTN_STARTCONTROL</source>
        <translation>Control</translation>
    </message>
    <message>
        <source>IDS_VNC_BTN_STOPCONTROL</source>
        <translation>View Only</translation>
    </message>
    <message>
        <source>IDS_VNC_CONNECTED</source>
        <translation>Remote help is connected</translation>
    </message>
    <message>
        <source>IDS_VNC_DISCONNECTED</source>
        <translation>Remote help has ended</translation>
    </message>
    <message>
        <source>IDS_VNC_EXIT_FULLSCREEN</source>
        <translation>Exit</translation>
    </message>
    <message>
        <source>IDS_VNC_INIT</source>
        <translation>%1 asked for remote help</translation>
    </message>
    <message>
        <source>IDS_VNC_MSGDLG_ALREADYEXISTS</source>
        <translation>A remote-help session with this contact exists already.</translation>
    </message>
    <message>
        <source>IDS_WARNING_CANNOT_ADDGROUPMEMBER</source>
        <translation>This person is outside your organisation and cannot be added.</translation>
    </message>
    <message>
        <source>IDS_WARNING_CANNOT_ADDGROUPMEMBER_SOMEONE</source>
        <translation>Some people are outside your organisation and were not added.</translation>
    </message>
    <message>
        <source>IDS_WARNING_CAPLOCKS</source>
        <translation>Caps Lock is on</translation>
    </message>
    <message>
        <source>IDS_WARNING_OFFLINE</source>
        <translation>You are offline. Please try again once you are connected.</translation>
    </message>
    <message>
        <source>IDS_WARNING_OFFLINEFILE_TOOBIG</source>
        <translation>An offline file may be at most %1 MB.</translation>
    </message>
    <message>
        <source>IDS_WARNING_SENDIMAGE_NORIGHT</source>
        <translation>You have no right to send pictures.</translation>
    </message>
    <message>
        <source>IDS_WARNING_VIBRATE_TOOMUCH</source>
        <translation>You cannot send vibrations so often.</translation>
    </message>
</context>
</TS>
