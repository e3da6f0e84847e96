#pragma once

// Kinds of conversation ids, shared by everything that handles conversations.
enum JID_TYPE {
    JID_TYPE_USER = 1,
    JID_TYPE_GROUP = 2,
    JID_TYPE_DISCUSSION = 3,
    // The enterprise portal's built-in services: to-do, schedule, information report.
    JID_TYPE_ZEV_TODO = 10,
    JID_TYPE_ZEV_SCHEDULE = 11,
    JID_TYPE_ZEV_INFOREPORT = 12,
    JID_TYPE_MYDEVICE = 14,
    JID_TYPE_GROUP_NOTICE = 15,
    JID_TYPE_SERVICE_NO = 16,
    // Not stated: decided from the id itself.
    JID_TYPE_UNKNOWN = 100,
};
