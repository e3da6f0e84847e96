// The list control's painting: the view's rows (moved on a scroll, painted whole otherwise),
// the header, the content cache and the back buffer.
#include "updater/skin/CxSkinListCtrl.h"

#include "platform/draw/CDrawBrush.h"
#include "platform/draw/CDrawDC.h"
#include "platform/draw/CDrawFont.h"
#include "platform/draw/CDrawGraphics.h"
#include "platform/draw/CDrawImage.h"
#include "platform/draw/CDrawStringFormat.h"
#include "updater/skin/CxSkinSlider.h"
#include "updater/skin/SkinDraw.h"

#include <algorithm>
#include <cstdlib>

// The list picture is stretched to whatever rectangle is passed, so a strip would show the whole
// picture squeezed into it. This is why paintView repaints everything when a picture is set.
void CxSkinListCtrl::DrawBackground(CDrawDC *dc, const SkinRect &rect)
{
    CDrawGraphics graphics(dc);
    if (m_listImage) {
        graphics.DrawImage(m_listImage, QRect(rect.left, rect.top, rect.Width(), rect.Height()),
            QRect(0, 0, m_listImage->GetWidth(), m_listImage->GetHeight()));
    } else {
        const CDrawBrush fill(m_listColour);
        graphics.FillRectangle(&fill, QRectF(rect.left, rect.top, rect.Width(), rect.Height()));
    }
}

void CxSkinListCtrl::drawStretched(CDrawGraphics *graphics, CDrawImage *image, const QRect &rect)
{
    if (image)
        graphics->DrawImage(image, rect, QRect(0, 0, image->GetWidth(), image->GetHeight()));
}

// With at least one margin set, the picture is drawn as a nine-part grid that keeps its borders;
// with all four at zero it is simply stretched. A null picture draws nothing.
void CxSkinListCtrl::drawRowImage(CDrawGraphics *graphics, CDrawImage *image, const QRect &rect)
{
    const SkinRect &m = m_rowImageMargins;
    if (image && (m.left || m.top || m.right || m.bottom))
        DrawImageNineGridSampled(graphics, rect, image, m.left, m.right, m.top, m.bottom);
    else
        drawStretched(graphics, image, rect);
}

// Draws the layouts that touch the view, shifted by the scroll offset. A non-null rows narrows
// this to a horizontal strip, which paintView uses after a scroll. The caller must have checked
// m_source, as it is used here without a test.
void CxSkinListCtrl::drawContent(
    CDrawGraphics *graphics, int offsetX, int offsetY, const SkinRect &view, const SkinRect *rows)
{
    const CDrawFont font(m_fontFamily, m_fontSize, m_fontStyle, Draw::Unit(m_fontUnit));
    // One line trimmed with an ellipsis to its cell already stays inside it: no clip per text.
    CDrawStringFormat single(Draw::StringNoWrap | Draw::StringNoClip);
    single.SetLineAlignment(Draw::AlignCenter);
    single.SetTrimming(Draw::TrimmingEllipsisCharacter);
    // When everything fits from offset zero, as in the content cache, the loop starts at the first
    // layout. In other cases firstVisibleLayout() spares it the rows scrolled off above.
    const int start = offsetY == 0 && offsetX == 0 && view.Height() >= m_contentHeight
        ? 0
        : firstVisibleLayout();
    for (int i = start; i < int(m_layouts.size()); ++i) {
        const SkinListCtrlLayout &layout = m_layouts[size_t(i)];
        const SkinRect r = RectOffset(layout.rect, view.left - offsetX, view.top - offsetY);
        // Stopping here relies on the layouts being ordered by their top edge: once one starts
        // below the area, so do the rest. Those ending above it are only skipped.
        if (r.top >= view.bottom || (rows && r.top >= rows->bottom))
            break;
        if (r.bottom <= view.top || (rows && r.bottom <= rows->top))
            continue;
        // A negative index marks a group heading, which has text and a line but no item in the
        // source, so it must not reach the source calls below.
        if (layout.index < 0) {
            // Content narrower than the view has its line run on to the view's right edge.
            const int right = m_contentWidth < view.Width() ? view.right : r.right;
            const int lineTop = r.bottom - m_separatorOffset;
            const CDrawBrush gradient(QRectF(r.left, r.top, r.Width(), r.Height()),
                m_selectionColour, m_hoverColour, Draw::GradientHorizontal);
            graphics->FillRectangle(&gradient, QRectF(r.left, lineTop, right - r.left, 2));
            const CDrawFont groupFont(
                m_groupFamily, m_groupSize, m_groupStyle, Draw::Unit(m_fontUnit));
            const CDrawBrush text(m_textColour);
            graphics->DrawString(layout.text, &groupFont,
                QRectF(r.left + 4, r.top, r.Width(), lineTop - r.top), &single, &text);
            continue;
        }
        const bool selected
            = std::find(m_selection.begin(), m_selection.end(), layout.index) != m_selection.end();
        const bool hovered = layout.index == m_hoverItem;
        if (m_viewMode == 0) {
            CDrawImage *back = selected ? m_selectedRow : hovered ? m_hoverRow : nullptr;
            const int right = m_contentWidth < view.Width() ? view.right : r.right;
            drawRowImage(graphics, back, QRect(r.left, r.top, right - r.left, r.Height()));
            // Columns are walked from the scrolled left edge. With a view at 0, an offset of 120
            // and widths 100 and 80, the first column spans -120 to -20 and is skipped, while the
            // second spans -20 to 60 and is drawn.
            int x = view.left - offsetX;
            for (int c = 0; c < m_columnCount; ++c) {
                const Column &column = m_columns[size_t(c)];
                if (!column.visible)
                    continue;
                const int left = x;
                // The width is added before the visibility tests, so that a skipped column still
                // pushes the next ones along.
                x += column.width;
                if (x <= view.left)
                    continue;
                if (left >= view.right)
                    break;
                // Only the hovered row has a state other than 0; the clicked column (1) wins over
                // the hovered one (2).
                int state = 0;
                if (hovered && c == m_clickedColumn)
                    state = 1;
                else if (hovered && c == m_hoverColumn)
                    state = 2;
                int alignment = 0;
                CDrawImage *image = m_source->GetItemImage(
                    m_context, m_viewMode, layout.index, c, state, &alignment);
                int imageWidth = 0;
                if (image && c < int(layout.cells.size())) {
                    const SkinRect cell = RectOffset(
                        layout.cells[size_t(c)], view.left - offsetX, view.top - offsetY);
                    // The source rectangle has the cell's size, so the picture is drawn unscaled
                    // from its top left corner. The text then starts after the cell's width, not
                    // the picture's.
                    graphics->DrawImage(image,
                        QRect(cell.left, cell.top, cell.Width(), cell.Height()),
                        QRect(0, 0, cell.Width(), cell.Height()));
                    imageWidth = cell.Width();
                }
                QString text;
                // The list's text colour is the default; the source receives its address and may
                // replace it for this cell.
                Draw::Argb colour = m_textColour;
                m_source->GetItemText(&text, m_context, m_viewMode, layout.index, c, 0, &colour);
                if (!text.isEmpty()) {
                    const CDrawBrush brush(colour);
                    // The text keeps 5 pixels free at the right. A column 100 wide with a 16 wide
                    // image cell leaves 100 - 5 - 16 = 79 for it.
                    const int textLeft = left + imageWidth;
                    graphics->DrawString(text, &font,
                        QRectF(textLeft, r.top, x - 5 - textLeft, m_rowHeight), &single, &brush);
                }
            }
        } else {
            drawStretched(graphics,
                selected      ? m_selectedTile
                    : hovered ? m_hoverTile
                              : nullptr,
                QRect(r.left, r.top, r.Width(), r.Height()));
            int alignment = 0;
            if (CDrawImage *image
                = m_source->GetItemImage(m_context, m_viewMode, layout.index, 0, 0, &alignment)) {
                // A picture smaller than the tile's image box keeps its size and is centred. In a
                // tile 100 wide with a 64 by 64 box, a 32 by 48 picture lands 34 from the left and
                // 8 from the top.
                const int iw = std::min(image->GetWidth(), m_tileImageWidth);
                const int ih = std::min(image->GetHeight(), m_tileImageHeight);
                const int left = r.left + (r.Width() - iw) / 2;
                const int top = r.top + (m_tileImageHeight - ih) / 2;
                graphics->DrawImage(image, QRect(left, top, iw, ih),
                    QRect(0, 0, image->GetWidth(), image->GetHeight()));
            }
            QString text;
            Draw::Argb colour = m_textColour;
            m_source->GetItemText(&text, m_context, m_viewMode, layout.index, 0, 0, &colour);
            CDrawStringFormat bottom(0x1000);
            bottom.SetAlignment(Draw::AlignCenter);
            bottom.SetLineAlignment(Draw::AlignFar);
            bottom.SetTrimming(Draw::TrimmingEllipsisCharacter);
            const CDrawBrush brush(colour);
            graphics->DrawString(
                text, &font, QRectF(r.left, r.top, r.Width(), r.Height()), &bottom, &brush);
        }
    }
}

void CxSkinListCtrl::drawHeader(CDrawGraphics *graphics)
{
    const CDrawFont font(m_headerFamily, m_headerSize, m_headerStyle, Draw::Unit(m_fontUnit));
    CDrawStringFormat format(0x1000);
    format.SetAlignment(Draw::AlignCenter);
    format.SetLineAlignment(Draw::AlignCenter);
    format.SetTrimming(Draw::TrimmingEllipsisCharacter);
    const CDrawBrush brush(m_textColour);
    // The header follows the horizontal scroll only, and stays at the top while the rows scroll
    // vertically.
    int x = m_view.left - m_scrollX;
    CDrawImage *last = nullptr;
    for (int c = 0; c < m_columnCount; ++c) {
        const Column &column = m_columns[size_t(c)];
        if (!column.visible)
            continue;
        // The state is clamped to 0..2 to stay inside the picture array; a state without a picture
        // uses the normal one.
        CDrawImage *image = column.images[size_t(std::min(std::max(column.state, 0), 2))];
        if (!image)
            image = column.images[0];
        drawRowImage(graphics, image, QRect(x, 0, column.width, m_rowHeight));
        graphics->DrawString(
            column.title, &font, QRectF(x, 0, column.width, m_rowHeight), &format, &brush);
        last = column.images[0];
        x += column.width;
    }
    // The space right of the last visible column is filled with that column's normal picture, so
    // the header reaches the view's edge.
    if (m_contentWidth < m_view.Width() && x < m_view.right)
        drawRowImage(graphics, last, QRect(x, 0, m_view.right - x, m_rowHeight));
}

// Returns the picture of the visible rows, or null for an empty view. It keeps two pictures of the
// view's size: a vertical scroll copies the rows still in sight from one to the other and paints
// only the uncovered strip. The list keeps ownership of the result.
CDrawImage *CxSkinListCtrl::paintView()
{
    const int w = m_view.Width();
    const int h = m_view.Height();
    if (w <= 0 || h <= 0)
        return nullptr;
    const SkinRect whole { 0, 0, w, h };
    const auto paint = [&](CDrawImage *picture, const SkinRect &area) {
        CDrawDC dc(picture);
        DrawBackground(&dc, area);
        if (!m_source)
            return;
        CDrawGraphics graphics(&dc);
        PrepareGraphics(&graphics);
        // The clip keeps a row that crosses the strip's edge from being drawn again over its
        // copied part.
        graphics.SetClip(QRectF(area.left, area.top, area.Width(), area.Height()));
        drawContent(&graphics, m_scrollX, m_scrollY, whole, &area);
    };
    CDrawImage *shown = m_viewPictures[m_shownPicture].get();
    // Copying needs a shown picture of the right size, unchanged content, the same horizontal
    // offset and a scroll shorter than the view; otherwise no pixel can be used again.
    const int dy = m_scrollY - m_pictureScrollY;
    // A stretched background picture does not move with the rows: it is painted whole.
    const bool reuse = shown && shown->GetWidth() == w && shown->GetHeight() == h && !m_contentDirty
        && !m_listImage && m_pictureScrollX == m_scrollX && std::abs(dy) < h;
    if (!reuse) {
        // Both pictures are brought to the new size here, because a later scroll copies between
        // them without checking the second.
        for (auto &picture : m_viewPictures) {
            if (!picture || picture->GetWidth() != w || picture->GetHeight() != h)
                picture = std::make_unique<CDrawImage>(w, h);
        }
        shown = m_viewPictures[m_shownPicture].get();
        paint(shown, whole);
    } else if (dy != 0) {
        // Copying into the other picture avoids overlapping source and target. In a view 300 high,
        // scrolling from 100 to 140 gives dy = 40: the rows from 40 down move to the top, filling
        // 260, and only 260 to 300 is painted.
        CDrawImage *next = m_viewPictures[1 - m_shownPicture].get();
        CDrawDC from(shown);
        CDrawDC to(next);
        if (dy > 0)
            to.BitBlt(0, 0, w, h - dy, &from, 0, dy);
        else
            to.BitBlt(0, -dy, w, h + dy, &from, 0, 0);
        paint(next, dy > 0 ? SkinRect { 0, h - dy, w, h } : SkinRect { 0, 0, w, -dy });
        m_shownPicture = 1 - m_shownPicture;
        shown = next;
    }
    // The offsets recorded must be those the picture was painted at, since the next dy is measured
    // from them.
    m_pictureScrollX = m_scrollX;
    m_pictureScrollY = m_scrollY;
    m_contentDirty = 0;
    return shown;
}

// Builds the whole control in a memory picture and copies it out at the end, so no half-painted
// state shows. The order sets what lies on top: rows, header, corner, then the base class's
// drawing.
void CxSkinListCtrl::Draw(CDrawDC *dc, const SkinRect *clip)
{
    const SkinRect client = GetClientRect();
    const int w = client.Width();
    const int h = client.Height();
    if (!dc || w <= 0 || h <= 0)
        return;
    CDrawImage buffer(w, h);
    CDrawDC memory(&buffer);
    // Starting from what the target already shows keeps the area behind the control visible
    // wherever nothing is painted.
    memory.BitBlt(0, 0, w, h, dc, 0, 0);
    int changed = 0;
    if (m_source) {
        // A changed item count is noticed here, at the next paint, and forces a new layout.
        const int count = m_source->GetItemCount(m_context);
        if (count != m_lastCount) {
            m_lastCount = count;
            m_relayout = 1;
        }
        // The flag is 1 while the painted rows still hold and 0 when they must be redone. A source
        // that sets it to 0 makes paintView repaint everything.
        changed = m_relayout || m_contentDirty ? 0 : 1;
        m_source->BeginPaint(&changed);
        // The source may say that its items changed.
        if (changed == 0)
            m_contentDirty = 1;
    }
    if (m_source && m_cacheOn) {
        if (m_cacheDirty || !m_cache) {
            // The cache holds the full content, and at least the design size, so that scrolling
            // within it is a plain copy from the scroll offset.
            const int cw = std::max(m_designWidth, m_contentWidth);
            const int ch = std::max(m_designHeight, m_contentHeight);
            m_cache = std::make_unique<CDrawImage>(cw, ch);
            CDrawDC cacheDC(m_cache.get());
            DrawBackground(&cacheDC, SkinRect { 0, 0, cw, ch });
            CDrawGraphics graphics(&cacheDC);
            drawContent(&graphics, 0, 0, SkinRect { 0, 0, cw, ch });
            m_cacheDirty = 0;
        }
        CDrawDC cacheDC(m_cache.get());
        memory.BitBlt(m_view.left, m_view.top, m_view.Width(), m_view.Height(), &cacheDC, m_scrollX,
            m_scrollY);
        if (m_viewMode == 0) {
            CDrawGraphics graphics(&memory);
            drawHeader(&graphics);
        }
    } else {
        // The layout must be settled before paintView, which reads the row rectangles and the
        // scroll offsets.
        if (m_source && m_relayout)
            Relayout(m_scrollX, m_scrollY);
        if (CDrawImage *rows = paintView()) {
            CDrawDC rowsDC(rows);
            memory.BitBlt(m_view.left, m_view.top, m_view.Width(), m_view.Height(), &rowsDC, 0, 0);
        }
        if (m_source && m_viewMode == 0) {
            CDrawGraphics graphics(&memory);
            PrepareGraphics(&graphics);
            drawHeader(&graphics);
        }
    }
    // The corner between the two bars.
    if (m_hSlider->IsCreated() && m_hSlider->IsVisible() && m_vSlider->IsCreated()
        && m_vSlider->IsVisible())
        DrawBackground(&memory, SkinRect { m_view.right, m_view.bottom, w, h });
    CLayerWnd::Draw(&memory, nullptr);
    m_widthsChanged = 0;
    m_scrolledX = 0;
    m_scrolledY = 0;
    m_mouseActivity = 0;
    // The buffer has the control's own coordinates, so the clip serves as both source and target
    // position.
    if (clip)
        dc->BitBlt(
            clip->left, clip->top, clip->Width(), clip->Height(), &memory, clip->left, clip->top);
    else
        dc->BitBlt(0, 0, w, h, &memory, 0, 0);
    // Closes the BeginPaint above. A return added between the two would leave the source's paint
    // open.
    if (m_source)
        m_source->EndPaint(0);
}
