#pragma once

#include "updater/skin/CLayerWnd.h"

#include <QPoint>
#include <QString>

#include <array>

class CDrawGraphics;
class CDrawImage;

// A light image object of an owner control (the speaker panel's head and speakers): one of
// four state images, with an optional overlay, centred on a point. The owner places it, sets
// its state, hit-tests it and draws it; it is not one of the owner's children. State 2 is the
// disabled look and is never hit. Images belong to the image cache. UI thread.
class CBaseObj : public CLayerWnd
{
public:
    CBaseObj() = default;
    ~CBaseObj() override;

    using CLayerWnd::Create;
    using CLayerWnd::Draw;
    using CLayerWnd::HitTest;
    bool Create(CLayerWnd *parent, int id, int x, int y);
    // A path that is empty or "Null" is absent. False (nothing changed) without a normal image;
    // throws CxSkinControlsException on the first image that does not load.
    bool setSkinImages(const QString &normal, const QString &image1, const QString &image2,
        const QString &image3, const QString &overlay, int overlayX, int overlayY);
    void SetCentre(int x, int y);
    QPoint GetCentre() const { return m_centre; }
    SkinRect GetRect() override { return m_box; }
    int GetId() const { return m_objectId; }
    void SetVisible(bool visible) { m_objVisible = visible; }
    bool IsObjectVisible() const { return m_objVisible; }
    void SetState(int state)
    {
        if (state != m_state)
            m_state = state;
    }
    int GetState() const { return m_state; }
    bool HitTest(int x, int y) const;
    void Draw(CDrawGraphics *graphics);
    void SetToolTip(const QString &text);
    QString GetToolTip() const { return m_toolTip; }
    QSize GetSize() const { return m_size; }

private:
    void updateBox();

    int m_objectId = 0;
    bool m_objVisible = false;
    int m_state = 0;
    std::array<CDrawImage *, 4> m_images {};
    std::array<QString, 4> m_paths;
    CDrawImage *m_overlay = nullptr;
    QString m_overlayPath;
    int m_overlayX = 0;
    int m_overlayY = 0;
    QPoint m_centre;
    QSize m_size { 0, 0 };
    SkinRect m_box;
    QString m_toolTip;
};
