/*
 * Holds an object's event handler and finds the one that serves it. Each object owns at most one
 * handler, given up through Release. The Find functions try the object itself first, then climb
 * the parent layers and skip those without a skin object or handler.
 */
#include "updater/skin/CxSkinObject.h"

#include "updater/skin/CLayerWnd.h"
#include "updater/skin/IHandler.h"

CxSkinObject::~CxSkinObject()
{
    ReleaseHandler();
}

QPoint CxSkinObject::GetPosition()
{
    if (!m_ownerLayer)
        return QPoint();
    const SkinRect rect = m_ownerLayer->GetRect();
    return QPoint(rect.left, rect.top);
}

void CxSkinObject::SetHandler(IHandler *handler)
{
    // Setting the same handler again must not release it, or the object would keep a dead pointer.
    if (handler == m_handler)
        return;
    ReleaseHandler();
    m_handler = handler;
}

void CxSkinObject::ReleaseHandler()
{
    IHandler *handler = m_handler;
    // Cleared before Release, so code that Release runs can't reach the handler through this
    // object or release it twice.
    m_handler = nullptr;
    if (handler)
        handler->Release();
}

CxSkinObject *SkinObjectOf(CLayerWnd *layer)
{
    return dynamic_cast<CxSkinObject *>(layer);
}

namespace {

struct Holder
{
    CxSkinObject *object = nullptr;
    CLayerWnd *layer = nullptr;
};

// The nearest object with a handler, from the object up through the layers above its owner.
Holder handlerHolder(CxSkinObject *object)
{
    if (!object)
        return Holder();
    CLayerWnd *layer = object->GetOwnerLayer();
    if (object->GetHandler())
        return Holder { object, layer };
    for (CLayerWnd *parent = layer ? layer->GetParentLayer() : nullptr; parent;
         parent = parent->GetParentLayer()) {
        CxSkinObject *above = SkinObjectOf(parent);
        if (above && above->GetHandler())
            return Holder { above, parent };
    }
    return Holder();
}

} // namespace

IHandler *FindHandler(CxSkinObject *object)
{
    const Holder holder = handlerHolder(object);
    return holder.object ? holder.object->GetHandler() : nullptr;
}

CLayerWnd *FindHandlerOwner(CxSkinObject *object)
{
    return handlerHolder(object).layer;
}
