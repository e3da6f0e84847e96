/*
 * Collects a name, a rectangle and a visibility flag from the markup, then asks a handler to build
 * the element they describe. SetParent must run before Create, because it looks up the parent's
 * control, and Create finds the handler from there. If either the control or the handler is
 * absent, Create returns 0.
 */
#include "updater/skin/CCmlEmbed.h"

#include "updater/skin/CxSkinObject.h"
#include "updater/skin/IHandler.h"
#include "updater/skin/SkinStrings.h"

int CCmlEmbed::SetAttribute(const QString &name, const QString &value)
{
    if (value.isEmpty())
        return 0;
    if (name == QLatin1String("Name"))
        m_name = value;
    else if (name == QLatin1String("Left"))
        m_left = WideToInt(value);
    else if (name == QLatin1String("Top"))
        m_top = WideToInt(value);
    else if (name == QLatin1String("Width"))
        m_embedWidth = WideToInt(value);
    else if (name == QLatin1String("Height"))
        m_embedHeight = WideToInt(value);
    else if (name == QLatin1String("Visibility"))
        m_visible = value == QLatin1String("Hidden") ? 0 : 1;
    else
        return 0;
    return 1;
}

void CCmlEmbed::SetParent(ICmlObject *parent)
{
    m_parent = parent;
    if (!parent)
        return;
    if (auto *base = dynamic_cast<CCmlObject *>(parent))
        base->AddChild(this);
    m_parentSkinObject = dynamic_cast<CxSkinObject *>(parent->GetSkinObject());
}

int CCmlEmbed::Create()
{
    if (!m_parentSkinObject)
        return 0;
    IHandler *handler = FindHandler(m_parentSkinObject);
    if (!handler)
        return 0;
    // The rectangle holds edges, not sizes: Left 10 and Width 200 make the right edge 210.
    const SkinRect rect { m_left, m_top, m_left + m_embedWidth, m_top + m_embedHeight };
    return handler->OnCreateElement(m_name, m_parent, rect, m_visible != 0) ? 1 : 0;
}
