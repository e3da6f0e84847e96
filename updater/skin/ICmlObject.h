#pragma once

#include <QSize>
#include <QString>

class IxSkinObject;

// A markup object: the short-lived adapter between one element of a markup file and the skin
// control it makes or wraps. Made by the markup controller for the parser, destroyed through
// Release.
class ICmlObject
{
public:
    // 1 when the attribute was taken, 0 when not.
    virtual int SetAttribute(const QString &name, const QString &value) = 0;
    // Makes the wrapped control real, with everything set so far.
    virtual int Create() = 0;
    // Once, on the root object of a parsed file.
    virtual void OnLoaded() = 0;
    virtual QString GetTypeName() = 0;
    virtual void SetId(int id) = 0;
    virtual void SetParent(ICmlObject *parent) = 0;
    // The wrapped control's skin object, or null.
    virtual IxSkinObject *GetSkinObject() = 0;
    virtual ICmlObject *GetParent() = 0;
    virtual QSize GetSize() = 0;
    virtual void Release() = 0;
    // Makes the element's own control right after construction.
    virtual void CreateSkinControl() = 0;

protected:
    ~ICmlObject() = default;
};
