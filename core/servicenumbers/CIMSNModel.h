#pragma once

#include "runtime/KxCore2Global.h"

#include <QString>

// What the client knows about service numbers. A service number's JID is "service_no_" and its
// id (sid) in decimal, without a domain.
class KXCORE2_EXPORT CIMSNModel
{
public:
    // "service_no_" followed by the decimal sid.
    static QString getServiceJID(int sid);
    // 0 when the JID lacks "service_no_" (case-sensitive) or what is left after removing every
    // "service_no_" is not a decimal number (a JID with a domain gives 0).
    static int getSidFromJID(const QString &jid);
    // Whether the JID contains "service_no_" (case-sensitive).
    static bool isServiceJID(const QString &jid);
};
