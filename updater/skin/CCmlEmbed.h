#pragma once

#include "updater/skin/CCmlObject.h"

class CxSkinObject;

// The markup's "Embed": no control of its own; when created it asks the handler above it to
// build the named frame into its parent, placed by the collected rectangle.
class CCmlEmbed : public CCmlObject
{
public:
    // Its own names only; no common set.
    int SetAttribute(const QString &name, const QString &value) override;
    int Create() override;
    QString GetTypeName() override { return QStringLiteral("Embed"); }
    void SetParent(ICmlObject *parent) override;
    // Frees the object only: the parent that releases it has let go of it already.
    void Release() override { delete this; }

private:
    CxSkinObject *m_parentSkinObject = nullptr;
    QString m_name;
    int m_left = 0;
    int m_top = 0;
    int m_embedWidth = 0;
    int m_embedHeight = 0;
    int m_visible = 1;
};
