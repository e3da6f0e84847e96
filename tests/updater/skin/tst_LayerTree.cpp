// The layer tree under a skinned dialog's root: the order of drawing and hitting, hidden and
// disabled layers, invalidation into the back buffer (whole and clipped), the pointers the root
// keeps when layers go, showing, the child list, the constant alpha and repaints asked from
// another thread.
#include "SkinTestControls.h"

#include "KxTestLoop.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <thread>

#include <gtest/gtest.h>

namespace {

// The tests build a small dialog, hang flat-coloured TestCtrl layers in its tree and read the
// results back. Input goes in by calling the root's mouse handlers directly. Drawing is judged by
// pixels of the back buffer, by the count of pushes to the window and by the picture the window
// presents. Changing a control's colour field draws nothing by itself, so the colour found in the
// buffer tells whether the layer has been drawn since the change. Layer rectangles are relative to
// the parent layer, while buffer pixels and clicks given to the root are in dialog coordinates.
constexpr Draw::Argb kRed = 0xFFC02020;
constexpr Draw::Argb kGreen = 0xFF20A040;
constexpr Draw::Argb kBlue = 0xFF2040C0;
constexpr Draw::Argb kYellow = 0xFFE0C020;
constexpr Draw::Argb kGrey = 0xFF808080;

// Hands out the dialog as its CLayerWnd base, so calls through it are looked up among the base's
// members and overloads. Ownership stays with the unique_ptr, and the pointer is good for as long
// as that dialog lives.
CLayerWnd *root(const std::unique_ptr<CxSkinDialog> &dialog)
{
    return dialog.get();
}

} // namespace

TEST(LayerTree, TheLaterChildIsDrawnOnTopAndTakesTheClick)
{
    struct Row
    {
        const char *name;
        bool topHidden;
        bool topDisabled;
        bool containerDisabled;
        // Colour expected at (50, 40), a point inside both layers.
        QRgb overlap;
        int topDowns;
        int bottomDowns;
    };
    // Hiding takes the top layer out of drawing and hitting alike. Disabling it leaves it drawn
    // but lets the click through to the layer below. A disabled container keeps the click from
    // both of its children, though they are enabled themselves.
    const Row rows[] = {
        { "both visible", false, false, false, kBlue, 1, 0 },
        { "the top one hidden", true, false, false, kRed, 0, 1 },
        { "the top one disabled", false, true, false, kBlue, 0, 1 },
        { "inside a disabled container", false, false, true, kBlue, 0, 0 },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        auto dialog = makeDialog(200, 120);
        ASSERT_TRUE(dialog);
        // The container starts at (0, 0), so coordinates inside it equal the dialog's.
        TestCtrl *container = addCtrl(root(dialog), SkinRect { 0, 0, 200, 120 }, kGrey);
        container->container = true;
        // The two layers overlap from x 40 to 70 and from y 30 to 60.
        TestCtrl *bottom = addCtrl(container, SkinRect { 10, 10, 70, 60 }, kRed);
        TestCtrl *top = addCtrl(container, SkinRect { 40, 30, 110, 90 }, kBlue);
        top->SetVisible(!row.topHidden, false);
        top->SetEnabled(!row.topDisabled, false);
        container->SetEnabled(!row.containerDisabled, false);
        // One full repaint after the three states are set, so the pixels and the click are judged
        // on the same finished state.
        dialog->Invalidate(true);
        EXPECT_EQ(bufferPixel(*dialog, 50, 40), row.overlap)
            << hexColour(bufferPixel(*dialog, 50, 40));
        // This point lies in the bottom layer alone and stays red whatever the state of the top
        // one.
        EXPECT_EQ(bufferPixel(*dialog, 20, 20), kRed);
        root(dialog)->OnLButtonDown(MK_LBUTTON, 50, 40);
        EXPECT_EQ(top->count(QStringLiteral("down")), row.topDowns);
        EXPECT_EQ(bottom->count(QStringLiteral("down")), row.bottomDowns);
        // first() needs a non-empty list, so the event is read just where a press is expected. The
        // layer gets it in its own coordinates: 50 - 40 = 10 and 40 - 30 = 10.
        if (row.topDowns) {
            EXPECT_EQ(top->events.first(), QStringLiteral("down 10,10"));
        }
    }
}

TEST(LayerTree, AClickOnNoLayerReachesNone)
{
    auto dialog = makeDialog(200, 120);
    ASSERT_TRUE(dialog);
    TestCtrl *a = addCtrl(root(dialog), SkinRect { 10, 10, 50, 50 }, kRed);
    TestCtrl *b = addCtrl(root(dialog), SkinRect { 100, 10, 150, 50 }, kBlue);
    // Both layers end at y 50, so (80, 80) is bare dialog.
    EXPECT_FALSE(dialog->IsOverAnyLayer(80, 80, false));
    EXPECT_EQ(root(dialog)->ChildFromPoint(QPoint(80, 80)), nullptr);
    root(dialog)->OnLButtonDown(MK_LBUTTON, 80, 80);
    EXPECT_TRUE(a->events.isEmpty());
    EXPECT_TRUE(b->events.isEmpty());
    EXPECT_EQ(dialog->GetFocusCtrl(), nullptr);
    // The edges: right and bottom lie outside.
    EXPECT_EQ(root(dialog)->ChildFromPoint(QPoint(49, 49)), a);
    // The layer spans x 10 to 50: 49 is its last column and 50 the first one outside.
    EXPECT_EQ(root(dialog)->ChildFromPoint(QPoint(50, 49)), nullptr);
}

TEST(LayerTree, InvalidatingOutsideTheParentRepaintsNothing)
{
    auto dialog = makeDialog(200, 120);
    ASSERT_TRUE(dialog);
    TestCtrl *panel = addCtrl(root(dialog), SkinRect { 10, 10, 60, 60 }, kGreen);
    panel->container = true;
    // The panel is 50 x 50, so a child that starts at (70, 70) of it has no part inside.
    TestCtrl *outside = addCtrl(panel, SkinRect { 70, 70, 90, 90 }, kRed);
    TestCtrl *inside = addCtrl(panel, SkinRect { 5, 5, 20, 20 }, kRed);
    dialog->Invalidate(true);
    const int pushes = dialog->GetLayeredUpdateCount();
    outside->colour = kBlue;
    outside->Invalidate(false);
    // Clipped to the panel the rectangle is empty, and then not even a push to the window happens.
    EXPECT_EQ(dialog->GetLayeredUpdateCount(), pushes);
    // Half inside: only the part inside the parent is repainted.
    inside->MoveWindow(SkinRect { 40, 40, 60, 60 }, false);
    // The layer now covers 50 to 70 in dialog coordinates, while the panel ends at 60.
    inside->colour = kYellow;
    inside->Invalidate(false);
    // One push for the move and the repaint together.
    EXPECT_EQ(dialog->GetLayeredUpdateCount(), pushes + 1);
    EXPECT_EQ(bufferPixel(*dialog, 55, 55), kYellow);
    // (65, 65) is inside the layer but past the panel's edge, so it keeps the dialog's background.
    EXPECT_EQ(bufferPixel(*dialog, 65, 65), kGrey);
}

TEST(LayerTree, EraseRedrawsTheWholeWindowAClipRepaintOnlyTheLayer)
{
    auto dialog = makeDialog(200, 120);
    ASSERT_TRUE(dialog);
    TestCtrl *a = addCtrl(root(dialog), SkinRect { 10, 10, 60, 60 }, kRed);
    TestCtrl *b = addCtrl(root(dialog), SkinRect { 100, 10, 150, 60 }, kRed);
    dialog->Invalidate(true);
    // Both colours change before any repaint, so each layer shows its old red until it is drawn.
    a->colour = kGreen;
    b->colour = kBlue;
    const int aDraws = a->draws;
    b->Invalidate(false);
    EXPECT_EQ(a->draws, aDraws);
    EXPECT_EQ(bufferPixel(*dialog, 120, 30), kBlue);
    // Layer a still shows red although its colour is already green: the repaint of b did not touch
    // it.
    EXPECT_EQ(bufferPixel(*dialog, 30, 30), kRed);
    // What the window shows is the buffer as it was pushed, before the call returned.
    EXPECT_EQ(dialog->GetPresentedImage().pixel(120, 30), kBlue);
    b->Invalidate(true);
    // The erase was asked of b, yet a turns green too, because the whole window is drawn again.
    EXPECT_EQ(bufferPixel(*dialog, 30, 30), kGreen);
    EXPECT_FALSE(a->IsDirty());
    EXPECT_FALSE(b->IsDirty());

    // One layer alone into the buffer, its children with it.
    TestCtrl *panel = addCtrl(root(dialog), SkinRect { 20, 70, 80, 110 }, kGrey);
    panel->container = true;
    TestCtrl *child = addCtrl(panel, SkinRect { 0, 0, 20, 20 }, kYellow);
    (void)child;
    const int pushes = dialog->GetLayeredUpdateCount();
    // The child is drawn in the same pass and covers 20 to 40 by 70 to 90 in the dialog, so (25,
    // 75) shows it and (60, 100) shows the panel. Both reach the window in a single push.
    panel->UpdateLayer();
    EXPECT_EQ(dialog->GetLayeredUpdateCount(), pushes + 1);
    EXPECT_EQ(bufferPixel(*dialog, 25, 75), kYellow);
    EXPECT_EQ(bufferPixel(*dialog, 60, 100), kGrey);
}

TEST(LayerTree, TheRootKeepsNoPointerToALayerThatWent)
{
    auto dialog = makeDialog(200, 120);
    ASSERT_TRUE(dialog);
    TestCtrl *hovered = addCtrl(root(dialog), SkinRect { 10, 10, 50, 50 }, kRed);
    TestCtrl *focused = addCtrl(root(dialog), SkinRect { 60, 10, 100, 50 }, kGreen);
    TestCtrl *captured = addCtrl(root(dialog), SkinRect { 110, 10, 150, 50 }, kBlue);
    // Hover, focus and capture are put on three different layers, so each of the root's pointers
    // is tested by its own deletion.
    root(dialog)->OnMouseMove(0, 20, 20);
    EXPECT_EQ(dialog->GetHoveredLayer(), hovered);
    EXPECT_TRUE(hovered->GetHover());
    focused->SetFocus();
    captured->SetCapture();
    EXPECT_EQ(dialog->GetFocusCtrl(), focused);
    EXPECT_EQ(dialog->GetCaptureLayer(), captured);
    // The layers are deleted without RemoveChild first. Their destruction alone has to take them
    // out of the child list and clear the root's pointers.
    delete hovered;
    delete focused;
    delete captured;
    EXPECT_EQ(dialog->GetHoveredLayer(), nullptr);
    EXPECT_EQ(dialog->GetFocusCtrl(), nullptr);
    EXPECT_EQ(dialog->GetCaptureLayer(), nullptr);
    EXPECT_EQ(dialog->GetChildCount(), 0);
    // A move over the place of the deleted layer would use a stale hover pointer if the root had
    // kept one.
    root(dialog)->OnMouseMove(0, 20, 20);
    dialog->Invalidate(true);
    EXPECT_EQ(bufferPixel(*dialog, 20, 20), kGrey);
}

TEST(LayerTree, ShowWindowFiveShowsAndZeroHides)
{
    auto dialog = makeDialog(200, 120);
    ASSERT_TRUE(dialog);
    TestCtrl *layer = addCtrl(root(dialog), SkinRect { 10, 10, 50, 50 }, kRed);
    dialog->Invalidate(true);
    const int pushes = dialog->GetLayeredUpdateCount();
    // The layer is visible already, so showing it again costs no push.
    layer->ShowWindow(SW_SHOW);
    EXPECT_TRUE(layer->IsVisible());
    EXPECT_EQ(dialog->GetLayeredUpdateCount(), pushes);
    layer->ShowWindow(SW_HIDE);
    EXPECT_FALSE(layer->IsVisible());
    // A layer just hidden leaves its picture until its parent is drawn again.
    EXPECT_EQ(dialog->GetLayeredUpdateCount(), pushes);
    EXPECT_EQ(bufferPixel(*dialog, 20, 20), kRed);
    dialog->Invalidate(true);
    EXPECT_EQ(bufferPixel(*dialog, 20, 20), kGrey);
    // SW_SHOWNA is another of the Windows show values, but here it leaves the hidden layer hidden.
    layer->ShowWindow(SW_SHOWNA);
    EXPECT_FALSE(layer->IsVisible());
    layer->ShowWindow(SW_SHOW);
    EXPECT_TRUE(layer->IsVisible());
    // Showing draws the layer at once; no Invalidate is needed, unlike after hiding.
    EXPECT_EQ(bufferPixel(*dialog, 20, 20), kRed);
}

TEST(LayerTree, TheChildListKeepsItsOrder)
{
    auto dialog = makeDialog(100, 100);
    ASSERT_TRUE(dialog);
    CLayerWnd *r = root(dialog);
    TestCtrl *a = addCtrl(r, SkinRect { 0, 0, 10, 10 }, kRed);
    TestCtrl *b = addCtrl(r, SkinRect { 0, 0, 10, 10 }, kRed);
    auto *c = new TestCtrl;
    // Index 0 puts c in front of the two that addCtrl appended: c, a, b.
    r->InsertChild(c, 0);
    EXPECT_EQ(r->GetChildCount(), 3);
    // An index outside 0 to count - 1 gives null.
    EXPECT_EQ(r->GetChildAt(-1), nullptr);
    EXPECT_EQ(r->GetChildAt(3), nullptr);
    EXPECT_EQ(r->GetChildAt(0), c);
    EXPECT_EQ(r->GetFirstChild(), c);
    EXPECT_EQ(r->GetNextChild(c), a);
    EXPECT_EQ(a->GetNextSibling(), b);
    EXPECT_EQ(b->GetNextSibling(), nullptr);
    EXPECT_EQ(c->GetParentLayer(), r);
    // The top is the end of the list, since later children are drawn over earlier ones: a, b, c.
    r->BringChildToTop(c);
    EXPECT_EQ(r->GetChildAt(2), c);
    // The result is the index the child had, or -1 when it is not in the list.
    EXPECT_EQ(r->RemoveChild(a), 0);
    EXPECT_EQ(r->RemoveChild(a), -1);
    EXPECT_TRUE(r->IsDescendant(c));
    EXPECT_FALSE(r->IsDescendant(a));
    // Once removed, a is no longer in the tree, and the test deletes it itself.
    delete a;
    // An index past the end is accepted. With a gone, the list holds b, c and the new layer.
    r->InsertChild(new TestCtrl, 99);
    EXPECT_EQ(r->GetChildCount(), 3);
}

TEST(LayerTree, TheTransparencyGivesTheConstantAlpha)
{
    struct Row
    {
        int transparency;
        int alpha;
    };
    // The alpha is 255 * (100 - transparency) / 100 with the fraction cut off: 30 gives 178.5, so
    // 178, and 50 gives 127.5, so 127.
    const Row rows[] = { { 0, 255 }, { 30, 178 }, { 50, 127 }, { 100, 0 } };
    auto dialog = makeDialog(60, 40);
    ASSERT_TRUE(dialog);
    for (const Row &row : rows) {
        SCOPED_TRACE(row.transparency);
        dialog->SetTransparency(row.transparency, true);
        EXPECT_EQ(dialog->GetTransparency(), row.transparency);
        EXPECT_EQ(dialog->GetLayeredAlpha(), row.alpha);
        // Opaque background pixels reach the window with that alpha.
        EXPECT_NEAR(qAlpha(dialog->GetPresentedImage().pixel(30, 20)), row.alpha, 1);
    }
}

TEST(LayerTree, ARepaintAskedFromAnotherThreadRunsOnTheUiThread)
{
    auto dialog = makeDialog(200, 120);
    ASSERT_TRUE(dialog);
    TestCtrl *layer = addCtrl(root(dialog), SkinRect { 10, 10, 50, 50 }, kRed);
    dialog->Invalidate(true);
    const int pushes = dialog->GetLayeredUpdateCount();
    layer->colour = kBlue;
    std::thread worker([layer] { layer->Invalidate(false); });
    // Once joined, the worker's call has returned, so the next two checks cannot run ahead of it.
    worker.join();
    // Posted, not drawn on the worker.
    EXPECT_EQ(dialog->GetLayeredUpdateCount(), pushes);
    EXPECT_EQ(bufferPixel(*dialog, 20, 20), kRed);
    // The wait lets the posted repaint run. The count must come to exactly one more push.
    ASSERT_TRUE(kxtest::waitUntil([&] { return dialog->GetLayeredUpdateCount() == pushes + 1; }));
    EXPECT_EQ(bufferPixel(*dialog, 20, 20), kBlue);
    // A repaint still on its way when the dialog goes is dropped.
    std::thread late([layer] { layer->Invalidate(false); });
    late.join();
    // The repaint is still queued when the dialog and its layers are destroyed.
    dialog.reset();
    // Gives that queued repaint its chance to run; it must not reach the destroyed layer.
    QCoreApplication::processEvents();
}

TEST(LayerDialogBackground, APictureOfTheWindowsSizeLandsAsItIsAndPaintingLeavesItAlone)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // Half opaque, half translucent, so a blend over anything would show.
    QImage picture(60, 40, QImage::Format_ARGB32);
    picture.fill(QColor::fromRgba(0xFF3080C0));
    for (int y = 0; y < 40; ++y)
        for (int x = 30; x < 60; ++x)
            picture.setPixel(x, y, 0x80C04020);
    const QString path = folder.filePath(QStringLiteral("own-size.png"));
    ASSERT_TRUE(picture.save(path));
    // The buffer is compared in premultiplied form. PNG is lossless, so the pixels can be required
    // to match exactly.
    const QImage expected = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);

    auto first = makeDialog(60, 40, 0, path);
    ASSERT_TRUE(first && first->GetBufferBitmap());
    EXPECT_EQ(first->GetBufferBitmap()->Pixels(), expected);
    addCtrl(first.get(), SkinRect { 5, 5, 25, 25 }, 0xFF20A040);
    // The qualified name picks the base class's client rectangle.
    first->RepaintBuffer(first->CLayerWnd::GetClientRect(), true);
    EXPECT_EQ(bufferPixel(*first, 10, 10), 0xFF20A040u);
    // The cache and the cached picture keep the background the control was painted over.
    EXPECT_EQ(first->GetBackgroundCache().GetBitmap()->Pixels(), expected);
    // The second dialog uses the same file while the first one, already painted over, still
    // exists. Equal pixels show that the painting did not go into a shared picture.
    auto second = makeDialog(60, 40, 0, path);
    ASSERT_TRUE(second && second->GetBufferBitmap());
    EXPECT_EQ(second->GetBufferBitmap()->Pixels(), expected);
    first->DestroyChildren();
}
