#pragma once

#include "updater/skin/CxSkinCtrl.h"

#include <array>

class CBaseObj;
class CDrawImage;
class IPanelVirtualSpeakerListener;

class IPanelVirtualSpeaker
{
public:
    virtual bool SetBarNormalSkin(const QString &path) = 0;
    virtual bool SetBarDisableSkin(const QString &path) = 0;
    // Index 0 to 8 (8 the head); the images load when the panel is created.
    virtual bool SetSpeakerImage(int index, const QString &path) = 0;
    virtual bool SetSpeakerDisableImage(int index, const QString &path) = 0;
    virtual void SetListener(IPanelVirtualSpeakerListener *listener) = 0;
    // Moves the item without a redraw or a report.
    virtual void SetSpeakerPosition(int index, float angle, float distance) = 0;
    virtual int GetMode() = 0;
    // 0 free placement, 1 turning clockwise, 2 counter-clockwise, 3 group drag.
    virtual void SetMode(int mode) = 0;

protected:
    ~IPanelVirtualSpeaker() = default;
};

// The virtual 7.1 speaker panel: a head and eight speakers around it, placed by polar angle
// (radians clockwise from the front) and distance (a fraction of the ring's radius). Speakers
// are dragged one at a time, the set is dragged round together, or it turns by 0.035 radians
// every 150 ms on a UI-thread timer; every change goes to the listener on the UI thread.
// Stopping the turning is immediate. UI thread.
class CPanelVirtualSpeaker : public CxSkinCtrl, public IPanelVirtualSpeaker
{
public:
    static constexpr int kItems = 9;
    static constexpr int kHead = 8;
    static constexpr int kSubwoofer = 7;
    static constexpr UINT kTurnPeriod = 150;
    static constexpr float kTurnStep = 0.035f;

    CPanelVirtualSpeaker();
    ~CPanelVirtualSpeaker() override;

    bool SetBarNormalSkin(const QString &path) override;
    bool SetBarDisableSkin(const QString &path) override;
    bool SetSpeakerImage(int index, const QString &path) override;
    bool SetSpeakerDisableImage(int index, const QString &path) override;
    void SetListener(IPanelVirtualSpeakerListener *listener) override { m_listener = listener; }
    void SetSpeakerPosition(int index, float angle, float distance) override;
    int GetMode() override { return m_mode; }
    void SetMode(int mode) override;
    virtual bool SetSpeakerTooltip(int index, const QString &text);

    float GetAngle(int index) const { return m_angles[size_t(index)]; }
    float GetDistance(int index) const { return m_distances[size_t(index)]; }
    CBaseObj *GetItem(int index) const { return m_items[size_t(index)]; }
    int GetPressedItem() const { return m_pressed; }
    SkinRect GetRingRect() const { return m_ringRect; }
    bool IsTurning() const { return m_turnTimer != 0; }
    // The point of a polar position, and the polar position of a point, about the ring.
    QPoint PointOf(float angle, float distance) const;
    void PolarOf(int x, int y, float *angle, float *distance) const;
    // Every speaker but the subwoofer turned by delta, then reported.
    void RotateBy(float delta);
    // The degrees an item is drawn turned by (0 within 0.02 radians of its default angle).
    double DrawnTurn(int index) const;

    int Create(const SkinRect &rect, CLayerWnd *parent, int id) override;
    int CreateObject() override;
    void DestroyChildren() override;
    void Draw(CDrawDC *dc, const SkinRect *clip) override;
    void OnLButtonDown(UINT flags, int x, int y) override;
    void OnMouseMove(UINT flags, int x, int y) override;
    void OnLButtonUp(UINT flags, int x, int y) override;
    int OnMouseLeave(int x, int y) override;
    CLayerWnd *ChildFromPoint(const QPoint &point) override;
    bool IsContainer() override { return true; }
    bool IsCollected() override;
    void RefreshLanguage(bool byKey) override;

private:
    void loadBar(CDrawImage *&holder, const QString &path);
    void makeItem(int index, int x, int y);
    void moveItem(int index);
    void redrawWhenNeeded();
    void startTurning();
    void stopTurning();
    void turnTick();
    int itemUnder(int x, int y) const;

    CDrawImage *m_background = nullptr;
    CDrawImage *m_backgroundDisabled = nullptr;
    std::array<QString, kItems> m_imagePaths;
    std::array<QString, kItems> m_disabledPaths;
    std::array<QString, kItems> m_tooltips;
    int m_pressed = -1;
    std::array<CBaseObj *, kItems> m_items {};
    std::array<float, kItems> m_defaultAngles;
    std::array<float, kItems> m_angles {};
    std::array<float, kItems> m_distances {};
    std::array<float, 8> m_savedAngles {};
    IPanelVirtualSpeakerListener *m_listener = nullptr;
    int m_mode = 0;
    SkinRect m_ringRect;
    SkinRect m_backgroundRect;
    UINT m_turnTimer = 0;
    float m_lastReported = 0.0f;
};
