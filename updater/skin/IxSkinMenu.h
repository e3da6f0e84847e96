#pragma once

#include "platform/draw/DrawTypes.h"
#include "updater/skin/SkinRect.h"

#include <QString>

class CDrawDC;
class CxSkinMenu;

// One row of a skinned menu, as the markup and the menu see it.
class IxSkinMenuItem
{
public:
    // Menu-flag values: 0x800 separator, 8 checked, 2 (or 1) disabled.
    virtual void SetFlags(unsigned flags) = 0;
    virtual void SetName(const QString &name) = 0;
    virtual void SetContent(const QString &text) = 0;
    virtual void SetHeight(int pixels) = 0;
    virtual void SetTitleWidth(int pixels) = 0;
    virtual void SetSkipTitleDrawing(bool skip) = 0;
    virtual void SetDrawTextContent(bool draw) = 0;
    // 1 image, 2 frame, 3 glow.
    virtual void SetEffect(int kind) = 0;
    // State 0 normal, 1 mouse over.
    virtual void SetBackgroundColor(int state, Draw::Argb colour) = 0;
    virtual void SetTextColor(int state, Draw::Argb colour) = 0;
    virtual void SetFontName(int state, const QString &family) = 0;
    virtual void SetFontWeight(int state, int style) = 0;
    virtual void SetFontHeight(int state, int points) = 0;
    // The image setters throw CxSkinControlsException when a non-empty path does not load.
    virtual void SetContentImage(int state, const QString &path) = 0;
    virtual void SetBackgroundImage(int state, const QString &path) = 0;
    virtual void SetIconImage(const QString &path) = 0;
    virtual void SetCheckImage(const QString &path) = 0;
    virtual void SetSubMenuImage(const QString &path) = 0;
    virtual void SetSeparatorImage(const QString &path) = 0;
    virtual void SetSubMenu(CxSkinMenu *menu) = 0;
    // The natural row width; a null context measures on a scratch picture.
    virtual int MeasureWidth(CDrawDC *dc) = 0;
    virtual void Draw(CDrawDC *dc, bool hovered) = 0;
    virtual void SetRect(int x, int y, int width, int height) = 0;
    virtual int GetHeight() = 0;
    virtual SkinRect GetRect() = 0;
    virtual QString GetText() = 0;
    virtual int GetId() = 0;
    virtual QString GetName() = 0;
    virtual CxSkinMenu *GetSubMenu() = 0;
    virtual bool HitTest(int x, int y) = 0;
    virtual bool HitTestHover(int x, int y) = 0;
    virtual bool IsTextTruncated() = 0;
    virtual void DrawEffect(CDrawDC *dc) = 0;
    virtual void SetLightColor(Draw::Argb colour) = 0;

protected:
    virtual ~IxSkinMenuItem() = default;
};

// A skinned popup menu, as the markup and its owner see it.
class IxSkinMenu
{
public:
    // The menu owns the item from now on.
    virtual void AddItem(IxSkinMenuItem *item) = 0;
    virtual IxSkinMenuItem *GetItem(unsigned index) = 0;
    virtual void RemoveItem(unsigned index) = 0;
    // Every item of the name gets the flags 0 (enable) or 2.
    virtual void EnableItem(const QString &name, bool enable) = 0;
    virtual void SetBackground(Draw::Argb colour) = 0;
    // The layer dialog's answer: 0 when the picture loaded.
    virtual int SetBackgroundImage(const QString &path) = 0;
    virtual void SetTrackingOffset(int x, int y) = 0;
    virtual void SetBackgroundMargin(int left, int top, int right, int bottom) = 0;
    virtual void SetItemMargin(int left, int top, int right, int bottom) = 0;
    virtual void SetMaxWidth(int width) = 0;
    virtual void SetDynamicWidth(bool dynamic) = 0;
    virtual void SetName(const QString &name) = 0;
    // 0 right of the anchor, 1 above it, 2 below it.
    virtual void SetTrackingAlign(int align) = 0;
    // Lays the menu out and shows it at the screen point; 0 for a menu without items.
    virtual int TrackPopup(int x, int y) = 0;

protected:
    virtual ~IxSkinMenu() = default;
};
