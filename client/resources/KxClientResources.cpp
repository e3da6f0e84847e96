#include "resources/KxClientResources.h"

#include <QtGlobal>

// Outside any namespace, as Q_INIT_RESOURCE requires.
static bool initBundle()
{
    Q_INIT_RESOURCE(kxskin);
    return true;
}

void KxInitClientResources()
{
    // A function-local static runs once, also when threads ask at the same time.
    static const bool registered = initBundle();
    Q_UNUSED(registered);
}
