#pragma once

// Small controls and a dialog builder for the tests of the layer tree, the skinned dialog, the
// tooltip and the control base: a control paints its area in one colour and records what
// reaches it.
#include "platform/draw/CDrawDC.h"
#include "platform/draw/CDrawImage.h"
#include "platform/window/KxWindowLayer.h"
#include "updater/skin/CxSkinCtrl.h"
#include "updater/skin/CxSkinDialog.h"

#include <QImage>
#include <QStringList>

#include <functional>
#include <memory>
#include <ostream>
#include <string>

class TestCtrl : public CxSkinCtrl
{
public:
    explicit TestCtrl(Draw::Argb fill = 0xFF2060C0)
        : colour(fill)
    {
    }

    Draw::Argb colour;
    bool container = false;
    bool edit = false;
    // While set, the keys an edit control is offered are taken.
    bool takeKeys = false;
    // A move shows the control's own cursor, as a button does.
    bool hoverCursor = false;
    QStringList events;
    int draws = 0;
    std::function<void(TestCtrl &, const QString &)> onEvent;

    void note(const QString &event)
    {
        events << event;
        if (onEvent)
            onEvent(*this, event);
    }
    int count(const QString &prefix) const
    {
        int n = 0;
        for (const QString &e : events)
            n += e.startsWith(prefix) ? 1 : 0;
        return n;
    }

    void Draw(CDrawDC *dc, const SkinRect *clip) override
    {
        ++draws;
        dc->FillSolidRect(QRect(0, 0, m_rect.Width(), m_rect.Height()), colour);
        CLayerWnd::Draw(dc, clip);
    }
    bool IsContainer() override { return container; }
    bool IsEditControl() override { return edit; }
    void OnLButtonDown(UINT flags, int x, int y) override
    {
        note(QStringLiteral("down %1,%2").arg(x).arg(y));
        CxSkinCtrl::OnLButtonDown(flags, x, y);
    }
    void OnLButtonUp(UINT flags, int x, int y) override
    {
        note(QStringLiteral("up %1,%2").arg(x).arg(y));
        CxSkinCtrl::OnLButtonUp(flags, x, y);
    }
    void OnRButtonDown(UINT flags, int x, int y) override
    {
        note(QStringLiteral("rdown %1,%2").arg(x).arg(y));
        CxSkinCtrl::OnRButtonDown(flags, x, y);
    }
    void OnMouseMove(UINT flags, int x, int y) override
    {
        note(QStringLiteral("move %1,%2").arg(x).arg(y));
        if (hoverCursor && IsEnabled(true))
            ShowHoverCursor(true);
        CxSkinCtrl::OnMouseMove(flags, x, y);
    }
    int OnMouseLeave(int x, int y) override
    {
        note(QStringLiteral("leave"));
        if (hoverCursor)
            ShowHoverCursor(false);
        return CxSkinCtrl::OnMouseLeave(x, y);
    }
    void OnKeyDown(UINT key, UINT repeat, UINT flags) override
    {
        note(QStringLiteral("key %1").arg(key));
        CxSkinCtrl::OnKeyDown(key, repeat, flags);
    }
    void OnKillFocus() override { note(QStringLiteral("killfocus")); }
    bool PreTranslateMessage(MSG *msg) override
    {
        if (edit)
            note(QStringLiteral("pre %1 %2").arg(msg->message).arg(msg->wParam));
        // A key's down and characters; its up goes on, as an edit lets it.
        return edit && takeKeys && (msg->message == WM_KEYDOWN || msg->message == WM_CHAR);
    }
    LRESULT OnPostedMessage(UINT message, LPARAM lParam, int) override
    {
        note(QStringLiteral("posted %1 %2").arg(message).arg(lParam));
        return 0;
    }
};

// A skinned dialog, created modeless, of the size with a grey background (or the image at the
// path), its root bound; not shown.
template <class Dialog = CxSkinDialog>
std::unique_ptr<Dialog> makeDialog(
    int width, int height, int cornerRadius = 0, const QString &background = QString())
{
    auto dialog = std::make_unique<Dialog>();
    if (!dialog->Create(0, nullptr))
        return nullptr;
    dialog->SetWindowWidth(width);
    dialog->SetWindowHeight(height);
    dialog->SetCornerRadius(cornerRadius);
    if (!background.isEmpty())
        dialog->SetBackgroundImage(background);
    dialog->CreateObject();
    return dialog;
}

// A control of the dialog's tree (owned by its parent) at the rectangle.
inline TestCtrl *addCtrl(CLayerWnd *parent, const SkinRect &rect, Draw::Argb colour, int id = 1)
{
    auto *ctrl = new TestCtrl(colour);
    ctrl->Create(rect, parent, id);
    return ctrl;
}

// The unpremultiplied pixel of the dialog's back buffer.
inline QRgb bufferPixel(CxSkinDialog &dialog, int x, int y)
{
    Draw::Argb argb = 0;
    if (CDrawImage *buffer = dialog.GetBufferBitmap())
        buffer->GetPixel(x, y, &argb);
    return qAlpha(argb) == 0 ? 0 : argb;
}

inline std::string hexColour(QRgb argb)
{
    return QStringLiteral("#%1").arg(argb, 8, 16, QLatin1Char('0')).toStdString();
}

// gtest's view of a rectangle.
inline void PrintTo(const SkinRect &rect, std::ostream *out)
{
    *out << "(" << rect.left << ", " << rect.top << ", " << rect.right << ", " << rect.bottom
         << ")";
}
