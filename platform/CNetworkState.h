#pragma once

#include "platform/INetworkState.h"
#include "platform/KxPlatformGlobal.h"

#include <QHostAddress>
#include <QList>
#include <QNetworkInterface>

// Online means: some interface is up, is no loopback and carries an address that is neither a
// loopback nor a link-local one (those appear without any network).
class KXPLATFORM_EXPORT CNetworkState : public INetworkState
{
public:
    struct InterfaceFacts
    {
        QNetworkInterface::InterfaceFlags flags;
        QList<QHostAddress> addresses;
    };

    bool isNetworkAlive() const override;

    static bool anyUsable(const QList<InterfaceFacts> &interfaces);
};
