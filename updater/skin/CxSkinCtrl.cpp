/*
 * Carries what skin controls share: text and font settings, tooltip registration, hover cursor,
 * clip wedge, language refresh and the rotate, scale and shear transform. The setters store a
 * value and, where it affects geometry, recompute the layer's rectangle through UpdateTransform
 * and MoveWindow. PrepareGraphics later applies the same matrix to a drawing context, so the
 * occupied rectangle and the painted content derive from one state. SetParentObject has to run
 * before CreateObject, which creates the layer under m_parent and then calls Refresh to bring the
 * transform and tooltip up to date.
 */
#include "updater/skin/CxSkinCtrl.h"

#include "platform/draw/CDrawFont.h"
#include "platform/draw/CDrawGraphics.h"
#include "platform/draw/CDrawImage.h"
#include "platform/draw/CDrawPath.h"
#include "platform/window/CWnd.h"
#include "updater/skin/CxSkinControlsException.h"
#include "updater/skin/CxSkinDialog.h"
#include "updater/skin/CxSkinToolTip.h"
#include "updater/skin/SkinDraw.h"
#include "updater/skin/SkinHooks.h"
#include "updater/skin/SkinStrings.h"

#include <QPolygonF>

#include <cmath>

namespace {

QString g_defaultFamily;

constexpr double kPi = 3.14159265358979323846;

double tanDegrees(double degrees)
{
    return std::tan(degrees * kPi / 180.0);
}

bool differs(double a, double b)
{
    return std::fabs(a - b) > 0.001;
}

} // namespace

// The family is chosen at the first call and cached for the whole process, so a language change
// after that does not alter it.
QString CxSkinCtrl::DefaultFontFamily()
{
    if (g_defaultFamily.isEmpty()) {
        g_defaultFamily = GetCurrentLanguage().startsWith(QLatin1String("zh"))
            ? QStringLiteral("黑体")
            : QStringLiteral("Arial");
    }
    return g_defaultFamily;
}

// Other methods compare m_cursor with this result to tell the shared arrow, which must not be
// destroyed, from a cursor the control has to release.
HCURSOR CxSkinCtrl::ArrowCursor()
{
    return KxWin::LoadCursor(true, IDC_ARROW);
}

CxSkinCtrl::CxSkinCtrl()
    : m_cursor(ArrowCursor())
    , m_fontFamily(DefaultFontFamily())
{
    SetOwnerLayer(this);
}

CxSkinCtrl::~CxSkinCtrl()
{
    m_clipPath.reset();
    // Also when the text was cleared after the tool was added: the tooltip keeps no tool of a
    // control that is gone.
    if (CxSkinToolTip *tip = DialogToolTipOf(this)) {
        // Loops because one DelTool call need not remove every entry registered for this control.
        while (tip->HasTool(this, 0))
            tip->DelTool(this, 0);
    }
    m_background.Release();
    if (m_cursor != ArrowCursor())
        KxWin::DestroyCursor(m_cursor);
    m_matrix.reset();
    // Only what this control holds is given up.
    if (CLayerWnd *root = FindRoot()) {
        if (root->GetFocusLayer() == this)
            KillFocus();
        if (root->GetCaptureLayer() == this)
            ReleaseCapture();
    }
}

int CxSkinCtrl::Create(const SkinRect &rect, CLayerWnd *parent, int id)
{
    return CLayerWnd::Create(rect, parent, id);
}

// Copies the pixels that dc holds under the control's rectangle to the origin of m_background, so
// the saved picture is in the control's own coordinates.
int CxSkinCtrl::SaveBackground(CDrawDC *dc)
{
    const SkinRect rect = GetRect();
    if (!m_background.Create(dc, rect.Width(), rect.Height()))
        return 1;
    m_background.GetDC()->BitBlt(
        0, 0, rect.Width(), rect.Height(), dc, rect.left, rect.top, Draw::kSrcCopy);
    return 1;
}

// Adds the tooltip tool on the first call with a text and only updates it afterwards, so repeated
// calls register no duplicates. An empty text leaves an earlier tool registered until the
// destructor removes it.
void CxSkinCtrl::Refresh()
{
    if (IsTransformed())
        UpdateTransform(false);
    if (m_toolTip.isEmpty())
        return;
    if (CxSkinToolTip *tip = DialogToolTipOf(this)) {
        if (tip->HasTool(this, 0))
            tip->UpdateTipText(m_toolTip, this);
        else
            tip->AddTool(this, m_toolTip, 0);
    }
}

void CxSkinCtrl::SetRotateAngle(double degrees, bool redraw)
{
    if (degrees == m_rotate)
        return;
    m_rotate = degrees;
    UpdateTransform(redraw);
}

void CxSkinCtrl::SetScale(double x, double y, bool redraw)
{
    if (!differs(x, m_scaleX) && !differs(y, m_scaleY))
        return;
    m_scaleX = x;
    m_scaleY = y;
    UpdateTransform(redraw);
}

// Both 0 and 200 are accepted. The check comes before the assignment, so the old size survives a
// throw.
void CxSkinCtrl::SetFontSize(double size)
{
    if (size < 0 || size > 200)
        throw CxSkinControlsException(
            FormatString(QStringLiteral("CxSkinCtrl::SetFontSize: font size is invalid "
                                        "(nFontSize=%d)!"),
                int(size)));
    m_fontSize = size;
}

void CxSkinCtrl::SetCursor(UINT cursorId, bool system)
{
    // The new cursor is loaded before the old one is released, so that the two handles can be
    // compared; if the same handle comes back, it must not be destroyed.
    const HCURSOR next
        = cursorId == IDC_ARROW ? ArrowCursor() : KxWin::LoadCursor(system, cursorId);
    if (m_cursor != ArrowCursor() && m_cursor != next)
        KxWin::DestroyCursor(m_cursor);
    m_cursor = next;
}

void CxSkinCtrl::SetEnabled(bool enabled, bool redraw)
{
    if (enabled == (m_enabled != 0))
        return;
    m_enabled = enabled ? 1 : 0;
    if (redraw)
        Redraw(true);
    // A disabled control must not leave its own cursor showing, so the arrow is put back at once.
    if (!enabled)
        ShowHoverCursor(false);
}

// Builds a wedge with its apex at the bottom middle, opening upwards by the given angle. From 180
// degrees up there is no clipping and the path is dropped. A negative angle is only recorded.
void CxSkinCtrl::SetClipAngle(int degrees, bool redraw)
{
    if (degrees == m_clipAngle)
        return;
    m_clipAngle = degrees;
    if (degrees < 0)
        return;
    if (degrees >= 180) {
        m_clipPath.reset();
    } else {
        const SkinRect client = GetClientRect();
        const double w = client.Width();
        const double h = client.Height();
        const double t1 = tanDegrees((180.0 - degrees) / 2.0);
        const double t2 = tanDegrees(degrees / 2.0);
        const QPointF apex(int(m_designWidth / 2.0), m_designHeight);
        QPolygonF wedge;
        if (h < t1 * w) {
            // With a 200 by 100 client area and design size and 60 degrees, the half width at the
            // top is tan(30) * 100 = 57.7, giving the points (42, 0), (100, 100) and (157, 0).
            wedge << QPointF(int(w / 2.0 - t2 * h), 0) << apex << QPointF(int(w / 2.0 + t2 * h), 0);
        } else {
            const double side = int(h - t1 * w);
            wedge << QPointF(0, 0) << QPointF(0, side) << apex << QPointF(int(w), side)
                  << QPointF(int(w), 0);
        }
        m_clipPath = std::make_unique<CDrawPath>();
        m_clipPath->AddPolygon(wedge);
    }
    if (redraw)
        Redraw(false);
}

// The design size follows every move made through here, including those from AutoSize and
// UpdateTransform.
void CxSkinCtrl::MoveWindow(const SkinRect &rect, bool redraw)
{
    CLayerWnd::MoveWindow(rect, redraw);
    m_designWidth = rect.Width();
    m_designHeight = rect.Height();
}

SkinRect CxSkinCtrl::GetDesignRect()
{
    return IsTransformed() ? GetDesignBox() : GetRect();
}

// Focus and capture are taken before the base handler runs; capture keeps the mouse messages
// coming here when the pointer leaves the control during a press.
void CxSkinCtrl::OnLButtonDown(UINT flags, int x, int y)
{
    SetFocus();
    CLayerWnd::SetCapture();
    CLayerWnd::OnLButtonDown(flags, x, y);
}

void CxSkinCtrl::OnRButtonDown(UINT flags, int x, int y)
{
    SetFocus();
    CLayerWnd::OnRButtonDown(flags, x, y);
}

// Tests the upright rectangle, so the empty corners around a rotated control count as hits. The
// enabled state plays no part.
bool CxSkinCtrl::HitTest(int x, int y, int)
{
    return !m_freeze && RectContains(GetRect(), x, y);
}

// Creates the other control under the same parent with id 1, then copies fields directly, without
// redrawing. The tooltip text is copied but not registered; that takes a Refresh on the copy.
// Rotation, scale and skew are not carried over.
void CxSkinCtrl::CloneTo(CxSkinCtrl *other)
{
    if (!other)
        return;
    other->Create(GetRect(), m_parent, 1);
    other->m_ctrlName = m_ctrlName;
    other->m_text = m_text;
    other->m_foreColor = m_foreColor;
    other->m_fontSize = m_fontSize;
    other->m_fontFamily = m_fontFamily;
    other->m_fontStyle = m_fontStyle;
    other->m_hAlign = m_hAlign;
    other->m_vAlign = m_vAlign;
    other->m_trimming = m_trimming;
    other->m_designLeft = m_designLeft;
    other->m_designTop = m_designTop;
    other->m_designWidth = m_designWidth;
    other->m_designHeight = m_designHeight;
    other->m_toolTip = m_toolTip;
    other->m_cursor = m_cursor;
}

void CxSkinCtrl::RefreshLanguage(bool byKey)
{
    // Iterates over a copy, since refreshing a child may change m_children. Children are visited
    // even when this control itself is not translatable.
    const std::vector<CLayerWnd *> children = m_children;
    for (CLayerWnd *child : children) {
        if (auto *control = dynamic_cast<CxSkinCtrl *>(child); control && hasChild(child))
            control->RefreshLanguage(byKey);
    }
    if (!m_translatable)
        return;
    const QString text = LookupLanguageString(m_text, byKey);
    // An empty lookup result means no translation was found, and the current text stays.
    if (!text.isEmpty()) {
        m_text = text;
        if (byKey && m_autoSize)
            AutoSize();
    }
    const QString tip = LookupLanguageString(m_toolTip, byKey);
    if (!tip.isEmpty()) {
        m_toolTip = tip;
        if (byKey) {
            if (CxSkinToolTip *tooltip = DialogToolTipOf(this))
                tooltip->UpdateTipText(tip, this);
        }
    }
}

QSize CxSkinCtrl::MeasureOwnText()
{
    if (m_text.isEmpty())
        return QSize();
    const CDrawFont font(m_fontFamily, m_fontSize, m_fontStyle, Draw::Unit(m_fontUnit));
    CDrawDC *dc = GetDC();
    if (dc && dc->GetBitmap()) {
        CDrawGraphics graphics(dc);
        return MeasureTextString(&graphics, m_text, &font, 5);
    }
    // Without a bitmap behind the layer's DC, a one-pixel image supplies the graphics context that
    // measuring needs; its size does not limit the result.
    CDrawImage scratch(1, 1);
    CDrawGraphics graphics(&scratch);
    return MeasureTextString(&graphics, m_text, &font, 5);
}

// Resizes around a fixed top left corner.
void CxSkinCtrl::AutoSize()
{
    const QSize size = MeasureOwnText();
    m_designWidth = size.width();
    m_designHeight = size.height();
    SkinRect rect = m_rect;
    rect.right = rect.left + size.width();
    rect.bottom = rect.top + size.height();
    MoveWindow(rect, false);
}

// Controls with the arrow return early and never touch the host's cursor. For the others both
// calls are needed: the class cursor is what Windows restores on later mouse moves, while
// SetCursor changes the visible one immediately.
void CxSkinCtrl::ShowHoverCursor(bool show)
{
    if (m_cursor == ArrowCursor())
        return;
    const HCURSOR cursor = show ? m_cursor : ArrowCursor();
    if (CWnd *host = GetHostWnd())
        host->SetClassCursor(cursor);
    KxWin::SetCursor(cursor);
    m_hoverCursorShown = show ? 1 : 0;
}

int CxSkinCtrl::CreateObject()
{
    const int created = Create(GetDesignBox(), m_parent, m_ctrlId);
    if (created)
        Refresh();
    return created;
}

// A dialog is reached through its owner layer, whereas other parents are layers themselves. A
// parent that is not a layer leaves m_parent null; a null argument leaves it unchanged.
void CxSkinCtrl::SetParentObject(CxSkinObject *parent)
{
    m_parentSkinObject = parent;
    if (!parent)
        return;
    if (parent->GetTypeName() == QLatin1String("Dialog"))
        m_parent = parent->GetOwnerLayer();
    else
        m_parent = dynamic_cast<CLayerWnd *>(parent);
}

// Scale and skew within 0.001 of neutral count as untransformed, so a scale of 1.0005 does not.
// Rotation counts only above 0.
bool CxSkinCtrl::IsTransformed() const
{
    return m_rotate > 0 || differs(m_scaleX, 1.0) || differs(m_scaleY, 1.0)
        || std::fabs(m_skewX) > 0.001 || std::fabs(m_skewY) > 0.001;
}

// Moves the layer to the upright box that encloses the transformed design rectangle. For example,
// a 100 by 40 control at (0, 0), turned 90 degrees about its middle (50, 20), gets the box from
// (30, -30) to (70, 70).
void CxSkinCtrl::UpdateTransform(bool redraw)
{
    const double width = m_designWidth;
    const double height = m_designHeight;
    const double centreX = (m_rect.left + m_rect.right) / 2.0;
    const double centreY = (m_rect.top + m_rect.bottom) / 2.0;
    const double left = centreX - width / 2.0;
    const double top = centreY - height / 2.0;
    QRectF result(left, top, width, height);
    if (IsTransformed()) {
        const QPointF origin(left + width * m_originX, top + height * m_originY);
        if (!m_matrix)
            m_matrix = std::make_unique<QTransform>();
        // QTransform applies the latest call first, so points are sheared, then scaled, then
        // rotated. Changing the order of these calls changes the shape.
        m_matrix->reset();
        if (m_rotate > 0)
            m_matrix->rotate(m_rotate);
        if (differs(m_scaleX, 1.0) || differs(m_scaleY, 1.0))
            m_matrix->scale(m_scaleX, m_scaleY);
        if (std::fabs(m_skewX) > 0.001 || std::fabs(m_skewY) > 0.001)
            m_matrix->shear(m_skewX, m_skewY);
        // Coordinates are taken relative to the origin, because the matrix turns and scales about
        // (0, 0); the origin is added back once the extremes are known.
        const QPointF centre = QPointF(centreX, centreY) - origin;
        double minX = centre.x();
        double maxX = centre.x();
        double minY = centre.y();
        double maxY = centre.y();
        const QPointF corners[] = { { left, top }, { left + width, top },
            { left + width, top + height }, { left, top + height } };
        for (const QPointF &corner : corners) {
            const QPointF p = m_matrix->map(corner - origin);
            minX = qMin(minX, p.x());
            maxX = qMax(maxX, p.x());
            minY = qMin(minY, p.y());
            maxY = qMax(maxY, p.y());
        }
        result = QRectF(QPointF(minX, minY) + origin, QPointF(maxX, maxY) + origin);
    }
    // Whole pixels; a rotation's sines and cosines are not exact.
    const SkinRect moved { int(std::lround(result.left())), int(std::lround(result.top())),
        int(std::lround(result.right())), int(std::lround(result.bottom())) };
    MoveWindow(moved, false);
    if (redraw)
        Redraw(false);
}

// Sets quality modes and, once UpdateTransform has built a matrix, the transform. A null graphics
// is ignored.
void CxSkinCtrl::PrepareGraphics(CDrawGraphics *graphics) const
{
    if (!graphics)
        return;
    graphics->SetInterpolationMode(Draw::InterpolationHighQualityBicubic);
    graphics->SetSmoothingMode(Draw::SmoothingAntiAlias);
    if (!m_text.isEmpty())
        graphics->SetTextRenderingHint(Draw::TextHintAntiAlias);
    if (IsTransformed() && m_matrix) {
        const double tx = m_rect.Width() * m_originX;
        const double ty = m_rect.Height() * m_originY;
        // Factors act from left to right: shift the origin point to zero, transform, shift back,
        // then apply whatever transform the graphics already had. Placing the existing transform
        // last keeps the caller's own offset or scale in force.
        graphics->SetTransform(QTransform::fromTranslate(-tx, -ty) * *m_matrix
            * QTransform::fromTranslate(tx, ty) * graphics->GetTransform());
    }
}
