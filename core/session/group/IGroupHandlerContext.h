#pragma once

#include "runtime/KxCore2Global.h"

class CIMGroupModel;

// What the team handler reads of the models (the model hub while it lives). Settings and the
// signed-in account come through the dispatcher's context. Without a context, or before the
// hub's init, there is no team model: replies and notices change nothing.
class KXCORE2_EXPORT IGroupHandlerContext
{
public:
    virtual ~IGroupHandlerContext();

    virtual CIMGroupModel *groupModel() const = 0;

    static void install(IGroupHandlerContext *context);
    // Leaves another context than the one given in place.
    static void uninstall(IGroupHandlerContext *context);
    static IGroupHandlerContext *installed();
    // The installed context's team model, or null.
    static CIMGroupModel *model();
};
