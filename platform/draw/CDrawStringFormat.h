#pragma once

#include "platform/draw/DrawTypes.h"

// How a text is laid out in its rectangle: flags (no wrap, no clip, measure trailing spaces),
// the horizontal alignment, the line (vertical) alignment and the trimming. The default format
// keeps a sixth of an em free before and after each line; the typographic one keeps none.
class CDrawStringFormat
{
public:
    explicit CDrawStringFormat(int flags = 0)
        : m_flags(flags)
    {
    }

    static CDrawStringFormat GenericDefault() { return CDrawStringFormat(); }
    // No padding, no clipping, no trimming.
    static CDrawStringFormat GenericTypographic();

    int GetFlags() const { return m_flags; }
    void SetFlags(int flags) { m_flags = flags; }
    Draw::StringAlignment GetAlignment() const { return m_alignment; }
    void SetAlignment(Draw::StringAlignment alignment) { m_alignment = alignment; }
    Draw::StringAlignment GetLineAlignment() const { return m_lineAlignment; }
    void SetLineAlignment(Draw::StringAlignment alignment) { m_lineAlignment = alignment; }
    Draw::StringTrimming GetTrimming() const { return m_trimming; }
    void SetTrimming(Draw::StringTrimming trimming) { m_trimming = trimming; }
    bool IsTypographic() const { return m_typographic; }

private:
    int m_flags;
    Draw::StringAlignment m_alignment = Draw::AlignNear;
    Draw::StringAlignment m_lineAlignment = Draw::AlignNear;
    Draw::StringTrimming m_trimming = Draw::TrimmingCharacter;
    bool m_typographic = false;
};
