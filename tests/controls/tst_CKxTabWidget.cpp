// The tab widget: its tabs and pages as they come and go, clicks, hidden tabs, the selected
// tab's arrow, the marker dot and the painted tab bar.
#include "ControlsTestUtil.h"

#include "controls/CCustomTabButton.h"
#include "controls/CKxPushButtonEx.h"
#include "controls/CKxTabBgWidget.h"
#include "controls/CKxTabWidget.h"

#include <QBoxLayout>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

using kxtest::renderWidget;

// The lookup goes by type through the whole child tree and gives nullptr when no bar exists. Only
// the first test asserts on the result; the painting tests use it directly.
CKxTabBgWidget *tabBar(CKxTabWidget &tabs)
{
    return tabs.findChild<CKxTabBgWidget *>();
}

// The tab bar alone, without its tabs.
QImage renderBar(CKxTabBgWidget *bar)
{
    // A new QImage holds undefined pixels, so it is filled with transparent first. Whatever the
    // bar does not paint then stays transparent and cannot match an expected colour by chance.
    QImage image(bar->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // Passing DrawWindowBackground alone leaves out DrawChildren, which the default flags include.
    // That keeps the tab buttons from covering the pixels the tests sample.
    bar->render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    return image;
}

// A tab widget with `count` tabs "tab 0", ... and their pages, watched by pointers.
struct Tabs
{
    // Each AddTab also selects the tab it adds, so a new Tabs(3) starts with index 2 current.
    // Tests that need another starting point call SetCurrentIndex first.
    explicit Tabs(int count)
    {
        for (int i = 0; i < count; ++i) {
            // The page gets no parent here because the tab widget takes it over. RemoveTab and
            // Clear delete it, which the QPointer in `pages` shows by turning null.
            auto *page = new QWidget;
            pages.append(page);
            widget.AddTab(QStringLiteral("tab %1").arg(i), page);
        }
    }
    // Lists the index each tab stores about itself, in tab order. After a removal it must read 0,
    // 1, ... again, or a click would report the wrong tab.
    QList<int> indexes() const
    {
        QList<int> result;
        for (int i = 0; i < widget.count(); ++i)
            result.append(widget.tabAt(i)->getIndex());
        return result;
    }
    // One flag per tab in tab order. Exactly one is expected to be true, at the current index.
    QList<bool> checked() const
    {
        QList<bool> result;
        for (int i = 0; i < widget.count(); ++i)
            result.append(widget.tabAt(i)->getButton()->isChecked());
        return result;
    }

    CKxTabWidget widget;
    // These are weak pointers and own nothing. Their order is the order of creation, so after a
    // removal pages.at(1) may belong to the tab now at position 0.
    QList<QPointer<QWidget>> pages;
};

} // namespace

TEST(TabWidget, TabBarShowsFromTheSecondTab)
{
    CKxTabWidget tabs;
    CKxTabBgWidget *bar = tabBar(tabs);
    ASSERT_NE(bar, nullptr);
    // Minimum and maximum are checked as well because the bar's height is fixed. The arrow test
    // counts on these 40 pixels for its margins.
    EXPECT_EQ(bar->height(), 40);
    EXPECT_EQ(bar->minimumHeight(), 40);
    EXPECT_EQ(bar->maximumHeight(), 40);
    EXPECT_EQ(tabs.CurrentIndex(), -1);

    tabs.AddTab(QStringLiteral("first"), new QWidget);
    // isHidden() reads the bar's own hide flag. isVisible() would be false in both halves of this
    // test, since the window is never shown.
    EXPECT_TRUE(bar->isHidden());
    EXPECT_EQ(tabs.CurrentIndex(), 0);
    tabs.AddTab(QStringLiteral("second"), new QWidget);
    EXPECT_FALSE(bar->isHidden());
    EXPECT_EQ(tabs.CurrentIndex(), 1);
    // The label keeps the text; the button shows what setText gives it.
    EXPECT_EQ(tabs.tabAt(1)->text(), QStringLiteral("second"));
    EXPECT_TRUE(tabs.tabAt(1)->getButton()->text().isEmpty());
    tabs.setText(1, QStringLiteral("Second"));
    EXPECT_EQ(tabs.tabAt(1)->getButton()->text(), QStringLiteral("Second"));

    // The tabs stay before a stretch added after them.
    tabs.addStretch(1);
    tabs.AddTab(QStringLiteral("third"), new QWidget);
    // With two tabs and a stretch in the layout, the new tab takes place 2 and pushes the stretch
    // to place 3. Appending it at the end would put it behind the stretch.
    EXPECT_EQ(tabs.getTabWidgetLayout()->itemAt(2)->widget(), tabs.tabAt(2));
    EXPECT_NE(tabs.getTabWidgetLayout()->itemAt(3)->spacerItem(), nullptr);
}

TEST(TabWidget, RemovingTabsAndClearing)
{
    {
        Tabs t(3);
        // Watched by a QPointer because the tab itself must be gone when RemoveTab returns, not at
        // some later turn of the event loop.
        QPointer<CCustomTabButton> firstTab = t.widget.tabAt(0);
        t.widget.RemoveTab(0);
        EXPECT_TRUE(firstTab.isNull());
        EXPECT_TRUE(t.pages.at(0).isNull());
        EXPECT_EQ(t.widget.count(), 2);
        // Tab 2 was current after construction. Removing a tab here makes the first remaining one
        // current and checks its button.
        EXPECT_EQ(t.widget.CurrentIndex(), 0);
        EXPECT_EQ(t.indexes(), (QList<int> { 0, 1 }));
        EXPECT_EQ(t.checked(), (QList<bool> { true, false }));
        // The page added second now answers to index 0 and the third to index 1, so pages move
        // down together with their tabs.
        EXPECT_EQ(t.widget.widget(0), t.pages.at(1).data());
        EXPECT_EQ(t.widget.widget(1), t.pages.at(2).data());
    }
    {
        Tabs t(1);
        t.widget.RemoveTab(0);
        EXPECT_EQ(t.widget.count(), 0);
        EXPECT_TRUE(t.pages.at(0).isNull());
        // With no tab left the index reads 0, not the -1 of a new widget. Emptiness shows in
        // count() or in a null widget(0), not in CurrentIndex().
        EXPECT_EQ(t.widget.CurrentIndex(), 0);
        EXPECT_EQ(t.widget.widget(0), nullptr);
    }
    {
        Tabs t(4);
        t.widget.Clear();
        EXPECT_EQ(t.widget.count(), 0);
        EXPECT_EQ(t.widget.widget(0), nullptr);
        for (const QPointer<QWidget> &page : t.pages)
            EXPECT_TRUE(page.isNull());
        EXPECT_TRUE(t.widget.findChildren<CCustomTabButton *>().isEmpty());
        // Clear leaves the index where the fourth AddTab put it, so 3 outlives the tabs. The next
        // AddTab sets it to 0 again.
        EXPECT_EQ(t.widget.CurrentIndex(), 3);
        // Tabs can be added again.
        t.widget.AddTab(QStringLiteral("again"), new QWidget);
        EXPECT_EQ(t.widget.CurrentIndex(), 0);
    }
}

TEST(TabWidget, IndexesOutsideTheTabsChangeNothing)
{
    Tabs t(2);
    // Construction left tab 1 current. Selecting 0 gives the checks after the loop a known state
    // that a wrongly accepted index would disturb.
    t.widget.SetCurrentIndex(0);
    QWidget stranger;
    // With two tabs these are one below the range, the first index past its end, and one well
    // beyond it. The index is streamed into the checks so that a failure names it.
    for (int index : { -1, 2, 7 }) {
        EXPECT_FALSE(t.widget.SetButtonBGStyleSheet(index, VL_BTN_NORMAL, QStringLiteral("x")))
            << index;
        EXPECT_FALSE(t.widget.SetTextColorAndSize(index, VL_BTN_NORMAL, QStringLiteral("red"), 9))
            << index;
        EXPECT_EQ(t.widget.widget(index), nullptr) << index;
        EXPECT_EQ(t.widget.tabAt(index), nullptr) << index;
        t.widget.SetCurrentIndex(index);
        t.widget.RemoveTab(index);
        t.widget.setText(index, QStringLiteral("x"));
        t.widget.SetTooltip(index, QStringLiteral("x"));
        t.widget.SetShowFlag(index, true);
        t.widget.setTabVisiable(index, false);
        t.widget.setTabSize(index, QSizeF(5, 5));
        t.widget.SetTabSelectedArrowImg(index, {}, {}, QSize(4, 4), 0);
        t.widget.SetTabBgImage(index, QStringLiteral("x.png"));
        t.widget.SetStyleToControl(index);
    }
    // A widget that was never added as a page, and a null pointer, must both leave the current tab
    // alone.
    t.widget.SetCurrentWidget(&stranger);
    t.widget.SetCurrentWidget(nullptr);
    EXPECT_EQ(t.widget.count(), 2);
    EXPECT_EQ(t.widget.CurrentIndex(), 0);
    EXPECT_EQ(t.checked(), (QList<bool> { true, false }));

    // In range they reach the tab.
    EXPECT_TRUE(t.widget.SetButtonBGStyleSheet(1, VL_BTN_NORMAL, QStringLiteral("color:red;")));
    // The tab index is valid here but the button state is not, and the call still returns false.
    // Both arguments are checked.
    EXPECT_FALSE(t.widget.SetButtonBGStyleSheet(1, VL_BTN_STATE(9), QStringLiteral("x")));
    // SetCurrentWidget finds the tab by its page, so handing it page 1 makes index 1 current.
    t.widget.SetCurrentWidget(t.widget.widget(1));
    EXPECT_EQ(t.widget.CurrentIndex(), 1);
}

TEST(TabWidget, TabWithoutAPageGetsAnEmptyOne)
{
    Tabs t(2);
    // A null page is replaced by a widget of the tab widget's own. `t.pages` does not track it and
    // still holds two entries.
    t.widget.AddTab(QStringLiteral("no page"), nullptr);
    ASSERT_EQ(t.widget.count(), 3);
    ASSERT_NE(t.widget.widget(2), nullptr);
    // The pages stay in step with the tabs.
    t.widget.RemoveTab(2);
    EXPECT_EQ(t.widget.widget(1), t.pages.at(1).data());
    // Page 1 must move down to index 0. Tabs and pages are removed by the same index, so a tab
    // without a page would make later removals hit the wrong one.
    t.widget.RemoveTab(0);
    EXPECT_EQ(t.widget.widget(0), t.pages.at(1).data());
}

TEST(TabWidget, AClickSelectsItsTabOnce)
{
    Tabs t(3);
    t.widget.SetCurrentIndex(0);
    t.widget.resize(400, 200);
    t.widget.show();
    // The spy starts after SetCurrentIndex, so the counts below cover only the clicks.
    QSignalSpy clicked(&t.widget, &CKxTabWidget::tabClicked);

    // Without a position mouseClick aims at the centre of the button.
    QTest::mouseClick(t.widget.tabAt(2)->getButton(), Qt::LeftButton);
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked.at(0).at(0).toInt(), 2);
    EXPECT_EQ(t.widget.CurrentIndex(), 2);
    EXPECT_EQ(t.checked(), (QList<bool> { false, false, true }));

    // The selected tab's button toggles off and is checked again.
    QTest::mouseClick(t.widget.tabAt(2)->getButton(), Qt::LeftButton);
    ASSERT_EQ(clicked.count(), 2);
    // Clicking the current tab again still emits tabClicked, so receivers must cope with an index
    // that has not changed.
    EXPECT_EQ(clicked.at(1).at(0).toInt(), 2);
    EXPECT_EQ(t.checked(), (QList<bool> { false, false, true }));

    // A release on the tab around its button selects it too.
    CCustomTabButton *first = t.widget.tabAt(0);
    // A 20 x 10 button in a 60 x 40 tab leaves a border of the tab itself. The click at (2, 2),
    // close to the corner, is meant for that border.
    first->getButton()->setFixedSize(20, 10);
    first->setFixedSize(60, 40);
    QTest::mouseClick(first, Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
    ASSERT_EQ(clicked.count(), 3);
    EXPECT_EQ(clicked.at(2).at(0).toInt(), 0);
    EXPECT_EQ(t.checked(), (QList<bool> { true, false, false }));
}

TEST(TabWidget, HiddenTabGetsItsSizeLimitsBack)
{
    Tabs t(3);
    // The fractional sizes are cut, not rounded: 80.7 becomes 80, where rounding would give 81.
    // The result is set as both minimum and maximum.
    t.widget.setTabSize(1, QSizeF(80.7, 30.2));
    const QSize limits(80, 30);
    EXPECT_EQ(t.widget.tabAt(1)->minimumSize(), limits);
    EXPECT_EQ(t.widget.tabAt(1)->maximumSize(), limits);

    t.widget.setTabVisiable(1, false);
    // A tab is hidden by squeezing it to a fixed 0 x 1 instead of by QWidget::hide(), so its old
    // limits have to be remembered for showing it again.
    EXPECT_EQ(t.widget.tabAt(1)->minimumSize(), QSize(0, 1));
    EXPECT_EQ(t.widget.tabAt(1)->maximumSize(), QSize(0, 1));
    // Hidden twice, it still remembers the limits from before the first time.
    t.widget.setTabVisiable(1, false);
    // If the second hiding stored the limits anew, it would store 0 x 1 and the tab could never
    // grow back.
    t.widget.setTabVisiable(1, true);
    EXPECT_EQ(t.widget.tabAt(1)->minimumSize(), limits);
    EXPECT_EQ(t.widget.tabAt(1)->maximumSize(), limits);

    // A tab never hidden is left as it is.
    const QSize min = t.widget.tabAt(2)->minimumSize();
    const QSize max = t.widget.tabAt(2)->maximumSize();
    t.widget.setTabVisiable(2, true);
    EXPECT_EQ(t.widget.tabAt(2)->minimumSize(), min);
    EXPECT_EQ(t.widget.tabAt(2)->maximumSize(), max);
    // A free tab comes back free.
    t.widget.setTabVisiable(0, false);
    t.widget.setTabVisiable(0, true);
    EXPECT_EQ(t.widget.tabAt(0)->minimumSize(), min);
    EXPECT_EQ(t.widget.tabAt(0)->maximumSize(), max);
}

TEST(TabWidget, SelectedTabShowsItsArrow)
{
    Tabs t(3);
    t.widget.SetCurrentIndex(0);
    for (int i = 0; i < 3; ++i) {
        // This gives the button its height of 24, which the expected top margin of the arrow
        // layout is worked out from.
        t.widget.SetTabBorderImg(i, QStringLiteral("tab.png"), VL_BTN_NORMAL, QSize(60, 24), 0);
        t.widget.SetTabSelectedArrowImg(
            i, QStringLiteral("transparent"), QStringLiteral("rgb(1,2,3)"), QSize(12, 6), 3);
    }
    CCustomTabButton *tab = t.widget.tabAt(1);
    ASSERT_NE(tab->arrow(), nullptr);
    // The arrow is a triangle made of borders. A width of 12 gives side borders of 12 / 2 = 6 in
    // the first colour, and the bottom border in the second colour forms the visible shape.
    EXPECT_EQ(tab->arrow()->styleSheet(),
        QStringLiteral("QLabel{border-left: 6px solid transparent;border-right: 6px solid "
                       "transparent;border-bottom: 6px solid rgb(1,2,3); }"));
    EXPECT_EQ(tab->arrow()->size(), QSize(12, 6));
    // The button sits in the middle of the 40-pixel bar, the arrow at the bottom.
    EXPECT_EQ(tab->layout()->contentsMargins(), QMargins(0, (40 - 24) / 2, 0, 3));
    EXPECT_EQ(tab->layout()->itemAt(0)->widget(), tab->getButton());
    EXPECT_EQ(tab->layout()->itemAt(0)->alignment(), Qt::AlignHCenter | Qt::AlignTop);
    EXPECT_EQ(tab->layout()->itemAt(1)->widget(), tab->arrow());
    EXPECT_EQ(tab->layout()->itemAt(1)->alignment(), Qt::AlignHCenter | Qt::AlignBottom);

    // Once more: the colours change, the layout stays.
    t.widget.SetTabSelectedArrowImg(
        1, QStringLiteral("white"), QStringLiteral("black"), QSize(20, 10), 9);
    EXPECT_EQ(tab->arrow()->styleSheet(),
        QStringLiteral("QLabel{border-left: 10px solid white;border-right: 10px solid "
                       "white;border-bottom: 10px solid black; }"));
    // The second call passes 9 but the bottom margin stays 3, and the layout still has two items.
    // Only the first call for a tab builds the layout.
    EXPECT_EQ(tab->layout()->contentsMargins(), QMargins(0, 8, 0, 3));
    EXPECT_EQ(tab->layout()->count(), 2);

    // isVisibleTo() asks whether the arrow would show if the tab widget did, so the answer does
    // not depend on the window system. The lambda reads the state anew on each call.
    const auto shownArrows = [&] {
        QList<bool> shown;
        for (int i = 0; i < 3; ++i)
            shown.append(t.widget.tabAt(i)->arrow()->isVisibleTo(&t.widget));
        return shown;
    };
    t.widget.resize(400, 200);
    t.widget.show();
    EXPECT_EQ(shownArrows(), (QList<bool> { true, false, false }));
    t.widget.SetCurrentIndex(2);
    EXPECT_EQ(shownArrows(), (QList<bool> { false, false, true }));
}

TEST(TabWidget, PaintsTheMarkerDotBesideTheButton)
{
    Tabs t(2);
    t.widget.resize(200, 40);
    for (int i = 0; i < 2; ++i) {
        // Fixed tab sizes make the sampled points predictable: two tabs of 100 pixels fill the
        // width of 200.
        t.widget.tabAt(i)->setFixedSize(100, 40);
        t.widget.SetTabButtonSize(i, QSize(60, 24));
    }
    t.widget.show();
    t.widget.SetShowFlag(1, true);
    EXPECT_TRUE(t.widget.tabAt(1)->showFlag());
    CCustomTabButton *marked = t.widget.tabAt(1);
    const QRect button = marked->getButton()->geometry();
    ASSERT_EQ(button.size(), QSize(60, 24));
    // The dot needs 8 pixels to the right of the button within the tab. For a button at x = 20
    // that is 20 + 60 + 8 = 88, which fits into 100.
    ASSERT_LE(button.x() + 60 + 8, 100);

    // The parent of the tabs is rendered, so one picture shows both tabs. Points inside a tab must
    // therefore be mapped to the parent's coordinates.
    const QImage image = renderWidget(t.widget.tabAt(0)->parentWidget());
    const QPoint origin = marked->mapTo(marked->parentWidget(), QPoint(0, 0));
    const QColor orange(252, 178, 60);
    // The 8 x 8 dot right of the button, from 4 pixels above its top.
    const QPoint centre = origin + QPoint(button.x() + button.width() + 4, button.y());
    EXPECT_EQ(image.pixelColor(centre), orange);
    // The dot reaches about 4 pixels from its centre, so points 6 pixels below and 6 to the right
    // must be clear of it.
    EXPECT_NE(image.pixelColor(centre + QPoint(0, 6)), orange);
    EXPECT_NE(image.pixelColor(centre + QPoint(6, 0)), orange);
    // None on the other tab.
    const QPoint other = centre - QPoint(100, 0);
    // One tab width to the left is the same spot on the unmarked tab.
    EXPECT_NE(image.pixelColor(other), orange);

    t.widget.SetShowFlag(1, false);
    // The bar is rendered again, as the earlier image is only a snapshot from when the flag was
    // set.
    EXPECT_NE(renderWidget(marked->parentWidget()).pixelColor(centre), orange);
}

TEST(TabWidget, TabBarPaintsItsBands)
{
    const QColor fill(10, 20, 30);
    const QColor red(255, 0, 0);
    const struct
    {
        const char *name;
        // The rectangle is only a carrier for four widths: left(), top(), right() and bottom().
        // Built from two corner points it returns exactly the numbers given, so (0, 0) and (0, 2)
        // mean a bottom band of 2 and nothing else.
        QRect widths;
        int left, top, right, bottom;
    } cases[] = {
        { "none set", QRect(), 0, 0, 0, 0 },
        { "two pixels at the bottom", QRect(QPoint(0, 0), QPoint(0, 2)), 0, 0, 0, 2 },
        { "all four", QRect(QPoint(1, 2), QPoint(3, 4)), 1, 2, 3, 4 },
    };
    for (const auto &c : cases) {
        // Each case gets its own widget, so no band or colour carries over from the case before.
        Tabs t(2);
        t.widget.resize(120, 80);
        t.widget.setTabbarColor(fill);
        if (!c.widths.isNull())
            t.widget.setTabBarBorderColor(red, c.widths);
        CKxTabBgWidget *bar = tabBar(t.widget);
        // The window is never shown, so no layout has sized the bar. It gets a definite size here
        // because the sampled points are computed from it.
        bar->resize(120, 40);
        const QImage image = renderBar(bar);
        const int w = image.width();
        const int h = image.height();
        // Takes the last pixel inside a band and the first one beyond it, which pins the width
        // exactly. For a bottom band of 4 in a height of 40, row 36 is red and row 35 has the fill
        // colour.
        const auto expectBand = [&](const char *edge, QPoint inside, QPoint outside) {
            EXPECT_EQ(image.pixelColor(inside), red) << c.name << ", " << edge;
            EXPECT_EQ(image.pixelColor(outside), fill) << c.name << ", " << edge;
        };
        const auto expectNone = [&](const char *edge, QPoint at) {
            EXPECT_EQ(image.pixelColor(at), fill) << c.name << ", " << edge;
        };
        // Every edge is sampled at its middle, away from the corners where two bands meet.
        if (c.left)
            expectBand("left", { c.left - 1, h / 2 }, { c.left, h / 2 });
        else
            expectNone("left", { 0, h / 2 });
        if (c.right)
            expectBand("right", { w - c.right, h / 2 }, { w - c.right - 1, h / 2 });
        else
            expectNone("right", { w - 1, h / 2 });
        if (c.top)
            expectBand("top", { w / 2, c.top - 1 }, { w / 2, c.top });
        else
            expectNone("top", { w / 2, 0 });
        if (c.bottom)
            expectBand("bottom", { w / 2, h - c.bottom }, { w / 2, h - c.bottom - 1 });
        else
            expectNone("bottom", { w / 2, h - 1 });
    }
}

TEST(TabWidget, TabBarPictureUsesTheNineSlices)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Two red columns on the left, one blue on the right, green between them; as high as the
    // bar. (The bottom slice of -1 leaves a strip of the bar's height over the picture's at the
    // bottom unpainted: none here.)
    QImage picture(20, 40, QImage::Format_ARGB32);
    picture.fill(Qt::green);
    for (int y = 0; y < 40; ++y) {
        picture.setPixelColor(0, y, Qt::red);
        picture.setPixelColor(1, y, Qt::red);
        picture.setPixelColor(19, y, Qt::blue);
    }
    const QString path = dir.filePath(QStringLiteral("bar.png"));
    // PNG keeps colours without loss, so the pixels can be compared exactly further down.
    ASSERT_TRUE(picture.save(path));

    Tabs t(2);
    t.widget.setTabbarBgImage(path);
    CKxTabBgWidget *bar = tabBar(t.widget);
    EXPECT_EQ(bar->backgroundImage(), path);
    // The bar is ten times as wide as the picture and just as high, so only the width has to be
    // filled by stretching.
    bar->resize(200, 40);
    const QImage image = renderBar(bar);
    // The first, middle and last row show that the picture covers the whole height. Across, the
    // two left columns stay red, the last one blue, and green fills the middle.
    for (int y : { 0, 20, 39 }) {
        EXPECT_EQ(image.pixelColor(0, y), QColor(Qt::red)) << y;
        EXPECT_EQ(image.pixelColor(1, y), QColor(Qt::red)) << y;
        EXPECT_EQ(image.pixelColor(100, y), QColor(Qt::green)) << y;
        EXPECT_EQ(image.pixelColor(199, y), QColor(Qt::blue)) << y;
    }
}

TEST(TabWidget, TabButtonStyles)
{
    Tabs t(2);
    t.widget.SetTabBgImage(1, QStringLiteral("/skin/tab.png"));
    EXPECT_EQ(t.widget.tabAt(1)->objectName(), QStringLiteral("tabwidget_tabbutton_name"));
    // The selector names the object, so the border and image apply to the tab and are not
    // inherited by labels inside it.
    EXPECT_EQ(t.widget.tabAt(1)->styleSheet(),
        QStringLiteral("QLabel#tabwidget_tabbutton_name{border-left-width: 2px;"
                       "border-right-width: 2px;border-image:url(/skin/tab.png);}"));

    t.widget.SetTabColor(0, QStringLiteral("rgb(9,9,9)"), VL_BTN_NORMAL);
    EXPECT_TRUE(t.widget.SetTextColorAndSize(0, VL_BTN_NORMAL, QStringLiteral("white"), 14));
    t.widget.SetTextAlign(0, VL_BTN_TEXT_LEFT);
    t.widget.SetStyleToControl(0);
    const QString sheet = t.widget.tabAt(0)->getButton()->styleSheet();
    // Only parts of the sheet are compared, since it also holds fragments this test does not set.
    EXPECT_TRUE(sheet.contains(QStringLiteral("background-color:rgb(9,9,9);")))
        << sheet.toStdString();
    EXPECT_TRUE(sheet.contains(QStringLiteral("color:white;  font-size:14px;")))
        << sheet.toStdString();
    // The call above leaves out the bold argument, and text is then not bold.
    EXPECT_FALSE(sheet.contains(QStringLiteral("bold"))) << sheet.toStdString();
    EXPECT_TRUE(sheet.contains(QStringLiteral("text-align:left;"))) << sheet.toStdString();

    t.widget.SetTabImg(0, QStringLiteral("icon.png"), VL_BTN_NORMAL, QSize(30, 20));
    EXPECT_EQ(t.widget.tabAt(0)->getButton()->size(), QSize(30, 20));
    t.widget.SetTabButtonSize(0, QSize(-1, 12));
    // A width of -1 keeps the present one: 30 stays from SetTabImg, and only the height changes to
    // 12.
    EXPECT_EQ(t.widget.tabAt(0)->getButton()->size(), QSize(30, 12));
    t.widget.SetTabIcon(0, QStringLiteral("icon.png"), VL_BTN_NORMAL, QSize(16, 16));
    EXPECT_EQ(t.widget.tabAt(0)->getButton()->iconSize(), QSize(16, 16));
    t.widget.SetTooltip(0, QStringLiteral("Chats"));
    EXPECT_EQ(t.widget.tabAt(0)->toolTip(), QStringLiteral("Chats"));
}
