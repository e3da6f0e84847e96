#pragma once

#include "updater/skin/ICmlController.h"
#include "updater/skin/ICmlParser.h"

// The one markup controller of the program: owns the parser and answers its callbacks by making
// markup objects from the element table. Without a resource dictionary it keeps no parser and
// every load fails.
class CCmlController : public ICmlController, public ICmlParserListener
{
public:
    // Loads the dictionary at resourcePath through a parser based at skinFolder.
    CCmlController(const QString &skinFolder, const QString &resourcePath);
    ~CCmlController() override;
    CCmlController(const CCmlController &) = delete;
    CCmlController &operator=(const CCmlController &) = delete;

    IxSkinObject *LoadFrame(const QString &path, ICmlObject *parent, const SkinRect *rect) override;
    int LoadWindow(const QString &path, IxSkinObject *owner, const SkinRect *rect) override;
    void Release() override { delete this; }

    ICmlObject *CreateElement(const QString &name, ICmlObject *parent) override;
    int SetAttribute(ICmlObject *object, const QString &name, const QString &value) override;
    int CreateControl(ICmlObject *object) override;
    void EndParse(ICmlObject *root) override;
    IXmlObject *CreateXmlObject(const QString &name) override;

    bool HasParser() const { return m_parser != nullptr; }

private:
    ICmlParser *m_parser = nullptr;
};

// A new markup object for the element name, with its control; null for a name the vocabulary
// does not hold.
ICmlObject *CreateCmlElement(const QString &name);
