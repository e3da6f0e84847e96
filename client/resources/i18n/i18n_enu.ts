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
        <source>IDS_ADDFRIENDDIALOG_GROUP_ADD</source>
        <translation>Join</translation>
    </message>
    <message>
        <source>IDS_ADDFRIEND_ALREADY_ADD</source>
        <translation>Already a contact</translation>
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
        <source>IDS_ADD_ORGANIZATION_TO_FRIEND</source>
        <translation>Add Department to Contacts</translation>
    </message>
    <message>
        <source>IDS_ADD_TO_EXPRESSION</source>
        <translation>Add to Expressions</translation>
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
        <source>IDS_Button_Cancel</source>
        <translation>Cancel</translation>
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
        <source>IDS_Button_Yes</source>
        <translation>Yes</translation>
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
        <source>IDS_CHAT_DIALOG_GROUPSETTING_TOOLTIP</source>
        <translation>Group Settings</translation>
    </message>
    <message>
        <source>IDS_CHAT_DIALOG_REMOTE_HELP_TOOLTIP</source>
        <translation>Remote Help</translation>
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
        <source>IDS_CHAT_REPLACE_EMOTION</source>
        <translation>[Emoji]</translation>
    </message>
    <message>
        <source>IDS_CONTACTS_GROUP_NAME_TOO_LONG</source>
        <translation>The group name may have at most 30 characters.</translation>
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
        <source>IDS_CONTACTS_UNNAME</source>
        <translation>New Group</translation>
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
        <source>IDS_DIALOG_NUMBER_SERVICE_ID</source>
        <translation>Service numbers</translation>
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
        <source>IDS_FILESHARE_BTN_REFRESH</source>
        <translation>Refresh</translation>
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
        <source>IDS_GROUP_ADDMEMBER</source>
        <translation>Add Members</translation>
    </message>
    <message>
        <source>IDS_GROUP_CANCEL_ADMIN</source>
        <translation>Remove Administrator</translation>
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
        <source>IDS_GROUP_OTHER_CREATE</source>
        <translation>Groups I Joined</translation>
    </message>
    <message>
        <source>IDS_GROUP_SETTING_SET_ADMINISTRATOR</source>
        <translation>Make Administrator</translation>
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
        <source>IDS_Initiate_Conversation</source>
        <translation>Chat</translation>
    </message>
    <message>
        <source>IDS_JID_GROUPNOTIFY</source>
        <translation>Group Notifications</translation>
    </message>
    <message>
        <source>IDS_KICKDISCUSSION</source>
        <translation>Remove Member</translation>
    </message>
    <message>
        <source>IDS_MAINUI_SEARCH_CLEAR</source>
        <translation>Clear the search history</translation>
    </message>
    <message>
        <source>IDS_MEMBER_LOGIN_FAILED_HOST</source>
        <translation>The server cannot be reached</translation>
    </message>
    <message>
        <source>IDS_MENU_ADDFRIEND</source>
        <translation>Add as Contact</translation>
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
        <source>IDS_MENU_SEND_FILE</source>
        <translation>Send File</translation>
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
        <source>IDS_MESSAGE_HISTORY_DIALOG_REPLY</source>
        <translation>Reply:</translation>
    </message>
    <message>
        <source>IDS_MOVE_CONTACTS_TO</source>
        <translation>Move to</translation>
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
        <source>IDS_NEWDISCUSSION_ADD_DISCUSSION_MEMBER</source>
        <translation>Add Members</translation>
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
        <source>IDS_P2PMSG_READED</source>
        <translation>Read</translation>
    </message>
    <message>
        <source>IDS_P2PMSG_UNREADED</source>
        <translation>Unread</translation>
    </message>
    <message>
        <source>IDS_PROMPT_GROUP_ADMIN_TOOMANY</source>
        <translation>The group has as many administrators as it may have.</translation>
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
        <source>IDS_SCREEN_CAPTURE_FILENAME</source>
        <translation>Screenshot%1.png</translation>
    </message>
    <message>
        <source>IDS_SCREEN_CAPTURE_SAVE_FAILED</source>
        <translation>The screenshot could not be saved as %1.</translation>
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
        <source>IDS_SEND_EMAIL</source>
        <translation>Send E-mail</translation>
    </message>
    <message>
        <source>IDS_SEND_NOFITY_DIALOG_TITLE</source>
        <translation>Notice</translation>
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
        <source>IDS_SETTING_SERVICENO_HELPER</source>
        <translation>Service Number Messages</translation>
    </message>
    <message>
        <source>IDS_SETTING_SERVICENO_MUTE_HELPER</source>
        <translation>Collect in Service Number Helper</translation>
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
        <source>IDS_SN_BUTTON_UNSUB</source>
        <translation>Unsubscribe</translation>
    </message>
    <message>
        <source>IDS_TAB_HISTORY</source>
        <translation>Chat History</translation>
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
        <source>IDS_TIP_ATME_TABDIALOG</source>
        <translation>[Mentioned you]</translation>
    </message>
    <message>
        <source>IDS_TIP_ATME_TRAYDIALOG</source>
        <translation>[Mentioned you]</translation>
    </message>
    <message>
        <source>IDS_TITLE_AT_ALLMEMBER</source>
        <translation>All Members</translation>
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
        <source>IDS_USER_WANT_INPUT</source>
        <translation>Recent searches</translation>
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
        <source>IDS_VNC_EXIT_FULLSCREEN</source>
        <translation>Exit</translation>
    </message>
</context>
</TS>
