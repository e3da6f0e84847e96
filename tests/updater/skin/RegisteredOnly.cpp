// A static-library member that nothing refers to: it only registers a class by name.
#include "TestHandler.h"

namespace {

class UnreferencedHandler : public TestHandler
{
public:
    QString GetName() override { return QStringLiteral("UnreferencedHandler"); }
};

} // namespace

KX_REGISTER_DYNAMIC_CLASS(UnreferencedHandler, QStringLiteral("UnreferencedHandler"))
