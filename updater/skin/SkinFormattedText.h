#pragma once

#include "platform/draw/DrawTypes.h"
#include "updater/skin/SkinRect.h"

#include <QString>

class CDrawGraphics;

// Short texts with a few HTML-like tags: <b>/<strong>, <i>/<em>, <u>, <sub>, <sup>,
// <font color=AARRGGBB>, <br> and <p>. Words are drawn one by one, wrapping at spaces when asked.
// Tag names match by prefix without regard to case, the last row of the table first (so <big>
// is bold); other tags are drawn as they are written and their closing forms vanish. UI thread
// only (the colour stack is the process's).

// Tag codes; a closing tag adds kFormattedClosing. Words and unknown tags are 0.
enum FormattedTag {
    kFormattedBold = 1,
    kFormattedBreak = 2,
    kFormattedColor = 3,
    kFormattedItalic = 4,
    kFormattedParagraph = 5,
    kFormattedSubscript = 6,
    kFormattedSuperscript = 7,
    kFormattedUnderline = 8,
    kFormattedClosing = 256,
};

// Reads the token at *position and moves past it; false at the end of the text. *pendingSpace
// is set when white space came before the token (or was already pending), and cleared by a
// line-breaking tag; the caller clears it after each word.
bool NextFormattedToken(
    const QString &text, int *position, bool *pendingSpace, int *code, QString *token);

// Draws (or with measureOnly, measures) the text from the rectangle's top-left within its width.
// A length below 0 means the whole text. Returns the height that breaks and wrapping added;
// measuring sets the rectangle's right to left + the widest line and its bottom to top + that
// height + one line. 0 without graphics or rectangle.
int DrawFormattedText(CDrawGraphics *graphics, const QString &text, int length,
    const QString &fontFamily, double fontSize, Draw::Argb color, int style, bool wrap,
    SkinRect *rect, bool measureOnly);
