#include "servicenumbers/CIMSNModel.h"
#include "servicenumbers/CPortalServiceJids.h"

#include <gtest/gtest.h>

TEST(CIMSNModel, JidsAndSids)
{
    const struct
    {
        const char *jid;
        bool service;
        int sid;
    } cases[] = {
        { "service_no_42", true, 42 },
        { "service_no_42@velka.test", true, 0 },
        { "Service_No_42", false, 0 },
        { "bob", false, 0 },
        { "service_no_", true, 0 },
        { "service_no_abc", true, 0 },
        { "xservice_no_7", true, 0 },
        { "service_no_service_no_9", true, 9 },
    };
    for (const auto &c : cases) {
        EXPECT_EQ(CIMSNModel::isServiceJID(c.jid), c.service) << c.jid;
        EXPECT_EQ(CIMSNModel::getSidFromJID(c.jid), c.sid) << c.jid;
    }
    EXPECT_EQ(CIMSNModel::getServiceJID(42), "service_no_42");
    EXPECT_EQ(CIMSNModel::getSidFromJID(CIMSNModel::getServiceJID(7)), 7);
}

TEST(CPortalServiceJids, NoneUntilThePortalInstallsItself)
{
    EXPECT_TRUE(CPortalServiceJids::allServiceJIDs().isEmpty());
    EXPECT_TRUE(CPortalServiceJids::serviceJID(10).isEmpty());
    struct Portal : IPortalServiceJids
    {
        QString portalServiceJID(int type) const override
        {
            return type == 10 ? QStringLiteral("service_no==a") : QString();
        }
        QStringList allPortalServiceJIDs() const override { return { "service_no==a" }; }
    } portal;
    CPortalServiceJids::install(&portal);
    EXPECT_EQ(CPortalServiceJids::serviceJID(10), "service_no==a");
    EXPECT_EQ(CPortalServiceJids::allServiceJIDs(), QStringList { "service_no==a" });
    CPortalServiceJids::install(nullptr);
    EXPECT_TRUE(CPortalServiceJids::allServiceJIDs().isEmpty());
}
