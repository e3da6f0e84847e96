#pragma once

#include <QPoint>
#include <QString>

class CLayerWnd;
class CxSkinCtrl;
class CxSkinObject;
class IHandler;

// The handle every skinned dialog and control is known by to the markup (ICmlObject).
class IxSkinObject
{
public:
    virtual ~IxSkinObject() = default;
    // What dynamic_cast would give, without its search through the bases: the markup asks for
    // every attribute of every element.
    virtual CxSkinObject *AsSkinObject() { return nullptr; }
    virtual CxSkinCtrl *AsSkinCtrl() { return nullptr; }
};

// What links a dialog or a control to the event handler of the window or canvas it stands for.
// A handler it holds is released through its own Release when the object goes.
class CxSkinObject : public IxSkinObject
{
public:
    CxSkinObject() = default;
    ~CxSkinObject() override;
    CxSkinObject(const CxSkinObject &) = delete;
    CxSkinObject &operator=(const CxSkinObject &) = delete;
    CxSkinObject *AsSkinObject() override { return this; }

    // A control makes its layer from its design rectangle; a dialog applies its window shape.
    virtual int CreateObject() { return 0; }
    // "control", "Dialog", or empty.
    virtual QString GetTypeName() { return QString(); }
    virtual void SetId(int) { }
    virtual void SetParentObject(CxSkinObject *) { }
    // The top-left of the owner layer's rectangle; (0, 0) without one.
    virtual QPoint GetPosition();

    IHandler *GetHandler() const { return m_handler; }
    // Takes the handler over (a previous one is released).
    void SetHandler(IHandler *handler);
    // Releases the handler and forgets it.
    void ReleaseHandler();
    CLayerWnd *GetOwnerLayer() const { return m_ownerLayer; }
    void SetOwnerLayer(CLayerWnd *layer) { m_ownerLayer = layer; }

protected:
    IHandler *m_handler = nullptr;
    CLayerWnd *m_ownerLayer = nullptr;
};

// The skin object of a layer: the dialog for a dialog's root, the control for a control.
CxSkinObject *SkinObjectOf(CLayerWnd *layer);
// The handler of the object, or of the nearest object above it that has one; null at the top.
IHandler *FindHandler(CxSkinObject *object);
// The layer of that nearest object (the control itself, or the dialog's root layer).
CLayerWnd *FindHandlerOwner(CxSkinObject *object);
