/*
 * Starts from a no-clip format, then turns off trimming and padding.
 */
#include "platform/draw/CDrawStringFormat.h"

CDrawStringFormat CDrawStringFormat::GenericTypographic()
{
    CDrawStringFormat format(Draw::StringNoClip);
    format.m_trimming = Draw::TrimmingNone;
    format.m_typographic = true;
    return format;
}
