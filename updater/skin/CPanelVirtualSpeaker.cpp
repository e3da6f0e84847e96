/*
 * Shows a set of speaker items on a ring around an optional head item and moves them by mouse or
 * by timer. The angle and distance arrays hold the state: PointOf turns them into item centres,
 * and PolarOf turns a dragged point back into them. Create makes the items, then CreateObject
 * measures them to fix the ring that both conversions rely on. In mode 0 a press drags one item,
 * in mode 3 it turns items 0 to 6 together, and in modes 1 and 2 a timer turns the set in opposite
 * directions.
 */
#include "updater/skin/CPanelVirtualSpeaker.h"

#include "platform/draw/CDrawDC.h"
#include "platform/draw/CDrawGraphics.h"
#include "platform/draw/CDrawImage.h"
#include "platform/draw/CDrawImageAttributes.h"
#include "platform/window/KxWindowLayer.h"
#include "updater/skin/CBaseObj.h"
#include "updater/skin/CxSkinControlsException.h"
#include "updater/skin/IHandler.h"
#include "updater/skin/SkinHooks.h"
#include "updater/skin/SkinImageCache.h"
#include "updater/skin/SkinStrings.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Not a more precise half pi: positions are computed with this value.
const double kQuarter = 1.570795;

} // namespace

// Radians, with 0 at the top of the ring and positive angles clockwise: entry 3 (-1.570795) is at
// the left, entry 6 (1.570795) at the right. DrawnTurn measures an item's rotation from these.
CPanelVirtualSpeaker::CPanelVirtualSpeaker()
    : m_defaultAngles { 0.0f, -0.7853975f, -2.356193f, -1.570795f, 0.7853975f, 2.356193f, 1.570795f,
        0.2617992f, 0.0f }
{
}

CPanelVirtualSpeaker::~CPanelVirtualSpeaker()
{
    // The timer's callback captures this, so it is stopped before the items and images go.
    stopTurning();
    for (CBaseObj *&item : m_items) {
        delete item;
        item = nullptr;
    }
    ReleaseSkinImage(m_background, false);
    ReleaseSkinImage(m_backgroundDisabled, false);
}

void CPanelVirtualSpeaker::loadBar(CDrawImage *&holder, const QString &path)
{
    // The old image is given up before the load, so when this throws the holder is null and Draw
    // treats that background as not set.
    ReleaseSkinImage(holder, false);
    holder = LoadSkinImage(path, true);
    if (!holder)
        throw CxSkinControlsException(FormatString(
            QStringLiteral("CPanelVirtualSpeaker::SetBarNormalSkin: failed to load skin (%s)!"),
            path));
}

bool CPanelVirtualSpeaker::SetBarNormalSkin(const QString &path)
{
    if (!path.isEmpty())
        loadBar(m_background, path);
    return true;
}

bool CPanelVirtualSpeaker::SetBarDisableSkin(const QString &path)
{
    if (!path.isEmpty())
        loadBar(m_backgroundDisabled, path);
    return true;
}

// Only records the path. makeItem reads it while Create runs, so set the images and tooltips
// before that.
bool CPanelVirtualSpeaker::SetSpeakerImage(int index, const QString &path)
{
    if (index < 0 || index >= kItems)
        return false;
    m_imagePaths[size_t(index)] = path;
    return true;
}

bool CPanelVirtualSpeaker::SetSpeakerDisableImage(int index, const QString &path)
{
    if (index < 0 || index >= kItems)
        return false;
    m_disabledPaths[size_t(index)] = path;
    return true;
}

bool CPanelVirtualSpeaker::SetSpeakerTooltip(int index, const QString &text)
{
    if (index < 0 || index >= kItems)
        return false;
    m_tooltips[size_t(index)] = text;
    return true;
}

// Distance 1 is half the ring's width on both axes, so the path is a circle even in a rectangle
// that is not square. The int casts cut toward the centre: for a ring from 0 to 200, angle 0 and
// distance 1 give an offset just under 100, cut to 99, hence the point (100, 1).
QPoint CPanelVirtualSpeaker::PointOf(float angle, float distance) const
{
    const double w = m_ringRect.Width();
    const int cx = (m_ringRect.left + m_ringRect.right) / 2;
    const int cy = (m_ringRect.top + m_ringRect.bottom) / 2;
    const double g = kQuarter - double(angle);
    const int x = cx - int(std::cos(g) * double(distance) * w * -0.5);
    const int y = cy - int(w * double(distance) * std::sin(g) * 0.5);
    return QPoint(x, y);
}

void CPanelVirtualSpeaker::PolarOf(int x, int y, float *angle, float *distance) const
{
    // At least 1, so an empty ring does not divide by zero. With a ring from 0 to 200, the point
    // (200, 100) gives e = 1 and f = 0, hence angle 1.570795 and distance 1.
    const double w = std::max(m_ringRect.Width(), 1);
    const int cx = (m_ringRect.left + m_ringRect.right) / 2;
    const int cy = (m_ringRect.top + m_ringRect.bottom) / 2;
    const double e = (x - cx) * 2 / w;
    const double f = (y - cy) * -2 / w;
    *angle = float(kQuarter - std::atan2(f, e));
    *distance = float(std::sqrt(e * e + f * f));
}

void CPanelVirtualSpeaker::moveItem(int index)
{
    if (CBaseObj *item = m_items[size_t(index)]) {
        const QPoint at = PointOf(m_angles[size_t(index)], m_distances[size_t(index)]);
        item->SetCentre(at.x(), at.y());
    }
}

// Stores the values even while the item does not exist yet, and does not limit the distance; the
// drag in OnMouseMove does that itself. The ring is fixed at the end of CreateObject, so a call
// after that places the item on it.
void CPanelVirtualSpeaker::SetSpeakerPosition(int index, float angle, float distance)
{
    if (index < 0 || index >= kItems)
        return;
    m_angles[size_t(index)] = angle;
    m_distances[size_t(index)] = distance;
    moveItem(index);
}

void CPanelVirtualSpeaker::makeItem(int index, int x, int y)
{
    auto *item = new CBaseObj();
    // Stored before the images load, so the panel owns the item even when setSkinImages throws.
    m_items[size_t(index)] = item;
    item->Create(this, index, x, y);
    item->SetToolTip(m_tooltips[size_t(index)]);
    try {
        item->setSkinImages(m_imagePaths[size_t(index)], QStringLiteral("Null"),
            m_disabledPaths[size_t(index)], QString(), QString(), -1, -1);
    } catch (const CxSkinControlsException &e) {
        // The item keeps what it has; the others are still made.
        qWarning("speaker panel: %s", e.what());
    }
}

int CPanelVirtualSpeaker::Create(const SkinRect &rect, CLayerWnd *parent, int id)
{
    if (!parent)
        throw CxSkinControlsException(
            QStringLiteral("CPanelVirtualSpeaker::Create: pParent is NULL, Create failed!"));
    if (!CxSkinCtrl::Create(rect, parent, id))
        return 0;
    const SkinRect client = GetClientRect();
    // Without a head image the slot stays null, which is why users of m_items test each entry.
    if (!m_imagePaths[kHead].isEmpty())
        makeItem(kHead, (client.left + client.right) / 2, (client.top + client.bottom) / 2);
    for (int i = 0; i < 8; ++i)
        makeItem(i, 0, 0);
    return 1;
}

int CPanelVirtualSpeaker::CreateObject()
{
    if (!Create(GetDesignBox(), m_parent, m_ctrlId))
        return 0;
    if (CLayerWnd *parent = GetParentLayer())
        parent->BringChildToTop(this);
    // The handler found must really be an IPanelVirtualSpeakerListener, as static_cast does not
    // test it. Without one the listener is null and notifications are skipped.
    IHandler *handler = FindHandler(this);
    m_listener = handler ? static_cast<IPanelVirtualSpeakerListener *>(handler) : nullptr;
    Refresh();
    const SkinRect client = GetClientRect();
    // Half the largest side of items 0 to 7, so an item at distance 1 still fits in a square
    // client area. A largest item of 40 by 30 gives an inset of 20, and a client area of 300 by
    // 300 then has a ring from 20 to 280.
    int inset = 0;
    for (int i = 0; i < 8; ++i) {
        if (CBaseObj *item = m_items[size_t(i)])
            inset = std::max({ inset, item->GetSize().width() / 2, item->GetSize().height() / 2 });
    }
    m_ringRect = SkinRect { client.left + inset, client.top + inset, client.right - inset,
        client.bottom - inset };
    m_backgroundRect = client;
    return 1;
}

void CPanelVirtualSpeaker::DestroyChildren()
{
    // A tick moves the items, so the timer must stop before they are destroyed.
    stopTurning();
    CxSkinCtrl::DestroyChildren();
}

// Degrees between the item's angle and its default one; 0.02 radians or less counts as no turn and
// the image is drawn unrotated. An item with default 0.7853975 moved to 1.570795 is turned by
// about 45.
double CPanelVirtualSpeaker::DrawnTurn(int index) const
{
    const float turn = m_angles[size_t(index)] - m_defaultAngles[size_t(index)];
    return std::fabs(turn) > 0.02f ? double(turn) * 57.3 : 0.0;
}

void CPanelVirtualSpeaker::Draw(CDrawDC *dc, const SkinRect *)
{
    CDrawGraphics graphics(dc);
    PrepareGraphics(&graphics);
    const bool enabled = CLayerWnd::IsEnabled(true);
    const QRect box(m_backgroundRect.left, m_backgroundRect.top, m_backgroundRect.Width(),
        m_backgroundRect.Height());
    if (enabled && m_background) {
        graphics.DrawImage(
            m_background, box, QRect(0, 0, m_background->GetWidth(), m_background->GetHeight()));
    } else if (!enabled && m_backgroundDisabled) {
        graphics.DrawImage(m_backgroundDisabled, box,
            QRect(0, 0, m_backgroundDisabled->GetWidth(), m_backgroundDisabled->GetHeight()));
    } else if (!enabled && m_background) {
        // A disabled panel without a disabled image of its own shows the normal one in grey.
        CDrawImageAttributes grey;
        grey.SetColorMatrix(CDrawColorMatrix::Grey(1.0f));
        graphics.DrawImage(m_background, QRectF(box),
            QRectF(0, 0, m_background->GetWidth(), m_background->GetHeight()), &grey);
    }
    const QTransform base = graphics.GetTransform();
    const auto drawItem = [&](int index) {
        CBaseObj *item = m_items[size_t(index)];
        if (!item)
            return;
        item->SetState(enabled ? 0 : 2);
        const double turn = index == kHead ? 0.0 : DrawnTurn(index);
        // Rotates about the item's own centre, so only its direction changes. The base transform
        // is restored after each item, or the next one would inherit the turn.
        if (turn != 0.0) {
            const QPoint c = item->GetCentre();
            graphics.TranslateTransform(c.x(), c.y());
            graphics.RotateTransform(turn);
            graphics.TranslateTransform(-c.x(), -c.y());
        }
        item->Draw(&graphics);
        graphics.SetTransform(base);
    };
    drawItem(kHead);
    for (int i = 0; i < 8; ++i) {
        if (i != m_pressed)
            drawItem(i);
    }
    // The pressed item comes last, so it stays above any it is dragged across.
    if (m_pressed >= 0 && m_pressed < 8)
        drawItem(m_pressed);
    graphics.ResetTransform();
}

// Leaves out the head, which therefore cannot be pressed or dragged, unlike ChildFromPoint, which
// can return it. The lowest index wins where items overlap.
int CPanelVirtualSpeaker::itemUnder(int x, int y) const
{
    for (int i = 0; i < 8; ++i) {
        if (m_items[size_t(i)] && m_items[size_t(i)]->HitTest(x, y))
            return i;
    }
    return -1;
}

CLayerWnd *CPanelVirtualSpeaker::ChildFromPoint(const QPoint &point)
{
    for (CBaseObj *item : m_items) {
        if (item && item->HitTest(point.x(), point.y()))
            return item;
    }
    return this;
}

void CPanelVirtualSpeaker::redrawWhenNeeded()
{
    // Skips the repaint only in mode 1 or 2 with no timer running.
    if (m_turnTimer || (m_mode != 1 && m_mode != 2))
        Redraw(false);
}

void CPanelVirtualSpeaker::OnLButtonDown(UINT flags, int x, int y)
{
    if (!CLayerWnd::IsEnabled(true))
        return;
    m_pressed = itemUnder(x, y);
    if (m_pressed >= 0)
        ShowHoverCursor(true);
    // Mode 3 computes every move from these angles at the press, so rounding does not build up
    // during the drag.
    if (m_mode == 3 && m_pressed >= 0 && m_pressed <= 6)
        std::copy(m_angles.begin(), m_angles.begin() + 8, m_savedAngles.begin());
    CxSkinCtrl::OnLButtonDown(flags, x, y);
}

void CPanelVirtualSpeaker::OnMouseMove(UINT flags, int x, int y)
{
    if (m_mode == 1 || m_mode == 2)
        ShowHoverCursor(false);
    else
        ShowHoverCursor(itemUnder(x, y) >= 0);
    if (m_pressed >= 0 && m_pressed < 8) {
        const SkinRect client = GetClientRect();
        if (m_mode == 0) {
            CBaseObj *item = m_items[size_t(m_pressed)];
            const QSize size = item ? item->GetSize() : QSize();
            const int left = x - size.width() / 2;
            const int top = y - size.height() / 2;
            const SkinRect moved { left, top, left + size.width(), top + size.height() };
            // A move that would push any part of the item outside the client area is ignored, and
            // the item stays where it was.
            if (moved.left >= client.left && moved.top >= client.top && moved.right <= client.right
                && moved.bottom <= client.bottom) {
                float angle = 0;
                float distance = 0;
                PolarOf(x, y, &angle, &distance);
                // Keeps the item between 0.38 and 1 along the pointer's direction, so it may not
                // sit exactly under the pointer. The listener gets the limited distance.
                if (distance > 1.0f)
                    distance = 1.0f;
                else if (distance <= 0.38f)
                    distance = 0.38f;
                SetSpeakerPosition(m_pressed, angle, distance);
                redrawWhenNeeded();
                if (m_listener)
                    m_listener->OnSpeakerMoved(m_pressed, angle, distance, 1);
            }
        } else if (m_mode == 3 && m_pressed <= 6) {
            const int cx = (client.left + client.right) / 2;
            const int cy = (client.top + client.bottom) / 2;
            const float a = float(kQuarter - std::atan2(double(cy - y), double(x - cx)));
            // The pressed item lands on the pointer's angle and the others keep their spacing. If
            // it was saved at 0 and the pointer is now straight right, delta is 1.570795 and an
            // item saved at 0.7853975 goes to about 2.356.
            const float delta = a - m_savedAngles[size_t(m_pressed)];
            for (int i = 0; i <= 6; ++i)
                SetSpeakerPosition(i, m_savedAngles[size_t(i)] + delta, m_distances[size_t(i)]);
            if (m_listener)
                m_listener->OnSpeakersRotated(m_angles.data(), 0);
            redrawWhenNeeded();
        }
    }
    CLayerWnd::OnMouseMove(flags, x, y);
}

void CPanelVirtualSpeaker::OnLButtonUp(UINT flags, int x, int y)
{
    // Cleared before the repaint, so the item returns to its usual drawing order.
    m_pressed = -1;
    redrawWhenNeeded();
    CLayerWnd::OnLButtonUp(flags, x, y);
}

int CPanelVirtualSpeaker::OnMouseLeave(int x, int)
{
    if (x == 0)
        ShowHoverCursor(false);
    SetHover(false);
    return 0;
}

void CPanelVirtualSpeaker::RotateBy(float delta)
{
    for (int i = 0; i < 8; ++i) {
        if (i == kSubwoofer)
            continue;
        // Angles are not wrapped and can pass a full turn; the sine and cosine in PointOf accept
        // that, but the listener receives the raw values.
        m_angles[size_t(i)] += delta;
        moveItem(i);
    }
    if (m_listener) {
        m_listener->OnSpeakersRotated(m_angles.data(), 0);
        m_listener->OnSpeakersAnimated();
    }
}

// Switching between 1 and 2 keeps the running timer, and turnTick picks the direction from m_mode.
// Any other value leaves the timer alone, but its ticks then do nothing.
void CPanelVirtualSpeaker::SetMode(int mode)
{
    if (mode == m_mode)
        return;
    m_mode = mode;
    if (mode == 0 || mode == 3)
        stopTurning();
    else if (mode == 1 || mode == 2)
        startTurning();
}

void CPanelVirtualSpeaker::startTurning()
{
    if (m_turnTimer)
        return;
    m_turnTimer = KxWindowLayer::mediaTimers()->setEvent(kTurnPeriod, true, [this] { turnTick(); });
}

void CPanelVirtualSpeaker::stopTurning()
{
    if (m_turnTimer)
        KxWindowLayer::mediaTimers()->killEvent(m_turnTimer);
    m_turnTimer = 0;
}

void CPanelVirtualSpeaker::turnTick()
{
    if (m_mode == 1)
        RotateBy(kTurnStep);
    else if (m_mode == 2)
        RotateBy(-kTurnStep);
    else
        return;
    // The turn is painted once the set has moved far enough, as the layer tree would collect it.
    if (IsCollected())
        Redraw(false);
}

// A true answer also records the angle, so asking uses up the change. From a last report of 0, an
// angle of 0.04 gives false; 0.06 gives true and becomes the new reference.
bool CPanelVirtualSpeaker::IsCollected()
{
    if (!m_turnTimer || std::fabs(m_angles[0] - m_lastReported) <= 0.05f)
        return false;
    m_lastReported = m_angles[0];
    return true;
}

void CPanelVirtualSpeaker::RefreshLanguage(bool byKey)
{
    CxSkinCtrl::RefreshLanguage(byKey);
    for (int i = 0; i < kItems; ++i) {
        CBaseObj *item = m_items[size_t(i)];
        if (!item || item->GetToolTip().isEmpty())
            continue;
        // Looks up the text the item shows now, not the one in m_tooltips, so each refresh starts
        // from the previous result. A failed lookup keeps the old text.
        const QString text = LookupLanguageString(item->GetToolTip(), byKey);
        if (!text.isEmpty())
            item->SetToolTip(text);
    }
}
