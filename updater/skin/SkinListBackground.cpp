/*
 * Paints a list's background from one stretched picture, sets up its scroll bar with the two
 * buttons, and loads and assigns pictures by state. The functions keep no state of their own and
 * work on the objects the caller passes in.
 */
#include "updater/skin/SkinListBackground.h"

#include "platform/draw/CDrawGraphics.h"
#include "platform/draw/CDrawImage.h"
#include "updater/skin/CxSkinControlsException.h"
#include "updater/skin/CxSkinRepeatButton.h"
#include "updater/skin/CxSkinScrollbar.h"
#include "updater/skin/SkinImageCache.h"
#include "updater/skin/SkinStrings.h"

#include <QRect>

void DrawListBackground(CDrawGraphics *graphics, CDrawImage *image, int width, int height,
    int rightWidth, int bottom, int sourceHeight)
{
    if (!graphics || !image)
        return;
    const int iw = image->GetWidth();
    const int ih = image->GetHeight();
    const int r = rightWidth;
    // Draws one horizontal band, from rows sy to sy + sh of the picture into rows y to y + h of
    // the target. With width 200, rightWidth 20 and a picture 60 wide, the middle 25 source
    // columns are stretched over 165.
    const auto band = [&](int y, int h, int sy, int sh) {
        graphics->DrawImage(image, QRect(0, y, 15, h), QRect(0, sy, 15, sh));
        graphics->DrawImage(image, QRect(15, y, width - r - 15, h), QRect(15, sy, iw - r - 15, sh));
        graphics->DrawImage(image, QRect(width - r, y, r, h), QRect(iw - r, sy, r, sh));
    };
    // With height 100 and bottom 10, the upper band fills rows 0 to 89 and the lower one rows 90
    // to 99.
    band(0, height - bottom, 0, sourceHeight);
    if (bottom > 0)
        band(height - bottom, bottom, ih - bottom, bottom);
}

void CreateListScrollParts(CxSkinCtrl *list, CxSkinScrollbar *bar, CxSkinRepeatButton *up,
    CxSkinRepeatButton *down, int width, IxSkinScrollbarListener *barListener,
    IxSkinButtonListener *buttonListener)
{
    const int w = list->GetDesignWidth();
    const int h = list->GetDesignHeight();
    // One pixel stays free between the bar and each button. With a design height of 200 and button
    // pictures 16 high, top is 17, bottom is 183 and the bar is 166 high.
    const int top = up->GetNormalImageSize().height() + 1;
    const int bottom = h - down->GetNormalImageSize().height() - 1;
    bar->SetOrientation(0);
    bar->SetHoverTracking(false);
    bar->SetParentObject(list);
    bar->SetLeft(w - width);
    bar->SetTop(top);
    bar->SetWidth(width);
    bar->SetHeight(bottom - top);
    bar->CreateObject();
    bar->SetListener(barListener);
    bar->SetVisible(false, false);
    const auto button = [&](CxSkinRepeatButton *b, const char *name, int id) {
        b->SetName(QString::fromLatin1(name));
        b->SetId(id);
        b->SetParentObject(list);
        b->SetLeft(0);
        b->SetTop(0);
        b->SetWidth(0);
        b->SetHeight(0);
        b->CreateObject();
        b->SetListener(buttonListener);
        b->SetVisible(false, false);
    };
    button(up, "Button_Scroll_Up", 1000);
    button(down, "Button_Scroll_Down", 1001);
}

CDrawImage *LoadListPicture(const QString &path, const char *message)
{
    // Loaded through the cache, which keeps ownership, so callers must not delete the returned
    // picture.
    CDrawImage *image = LoadSkinImage(path, true);
    if (!image)
        throw CxSkinControlsException(FormatString(QString::fromLatin1(message), path));
    return image;
}

void SetListButtonPicture(CxSkinRepeatButton *button, const QString &path, int state)
{
    if (state == 0)
        button->SetNormalSkin(path);
    else if (state == 1)
        button->SetOverSkin(path);
    else if (state == 2)
        button->SetDownSkin(path);
    else if (state == 3)
        button->SetDisableSkin(path);
}
