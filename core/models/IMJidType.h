#pragma once

// Kinds of conversation ids, shared by everything that handles conversations.
enum JID_TYPE {
    JID_TYPE_USER = 1,
    JID_TYPE_GROUP = 2,
    JID_TYPE_DISCUSSION = 3,
    JID_TYPE_MYDEVICE = 14,
    JID_TYPE_GROUP_NOTICE = 15,
    JID_TYPE_SERVICE_NO = 16,
    // Not stated: decided from the id itself.
    JID_TYPE_UNKNOWN = 100,
};
