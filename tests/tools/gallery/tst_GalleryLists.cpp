// The gallery's lists on a real X server at the UI factors 1.0 and 1.5: a row hovered with the
// server's pointer changes the picture inside that row only, and photos, badges, buttons and
// check icons sit where the painter's rectangles say.
#include "GalleryTestUtil.h"
#include "KxGrab.h"
#include "KxTestLoop.h"
#include "KxX11Input.h"

#include "CGalleryListPage.h"
#include "CGalleryListWindow.h"
#include "CGallerySkin.h"
#include "controls/CKxControls.h"
#include "controls/CKxTreeDialog.h"
#include "controls/CKxTreeListData.h"
#include "controls/CKxTreeListItem.h"
#include "controls/CKxTreelist.h"
#include "controls/CKxTreelistDelegate.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSignalSpy>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>

namespace {

using kxtest::text;

// The smallest rectangle holding every pixel in which two pictures of one size differ.
QRect difference(const QImage &a, const QImage &b)
{
    QRect diff;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                diff |= QRect(x, y, 1, 1);
    return diff;
}

QString describe(const QRect &r)
{
    return QStringLiteral("(%1,%2 %3x%4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

class GalleryLists : public ::testing::TestWithParam<double>
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
        ASSERT_TRUE(input.isValid()) << "no X server with XTest";
        CKxControls::setUIFactor(GetParam());
        CKxControls::setFontSize(qRound(12 * GetParam()));
        skin = std::make_unique<CGallerySkin>(GetParam());
        ASSERT_TRUE(skin->isValid());
        // Nothing under the pointer.
        input.moveTo(QGuiApplication::primaryScreen()->geometry().bottomRight() - QPoint(5, 5));
        window = std::make_unique<CGalleryListWindow>(*skin);
        window->showAt(QPoint(60, 60));
        ASSERT_TRUE(kxtest::waitUntil([this] {
            QWidget *dialog = window->page()->treeDialog();
            return window->windowHandle() && window->windowHandle()->isExposed()
                && dialog->windowHandle() && dialog->windowHandle()->isExposed();
        }));
    }

    CGalleryListPage *page() const { return window->page(); }

    // A row of a list in the window's coordinates.
    QRect rowInWindow(CKxTreelist *list, const QModelIndex &index) const
    {
        const QRect visual = list->visualRect(index);
        return QRect(list->viewport()->mapTo(window.get(), visual.topLeft()), visual.size());
    }

    // Paints one row again, so that the painter's rectangles are that row's, and maps a
    // rectangle of the painter (x in the view, y in the row) into the window.
    QRect painted(
        CKxTreelist *list, const QModelIndex &index, QRect (CKxTreelistDelegate::*rect)() const)
    {
        const QRect visual = list->visualRect(index);
        list->viewport()->repaint(visual);
        const QRect r = (list->treeDelegate()->*rect)();
        return QRect(
            list->viewport()->mapTo(window.get(), QPoint(r.x(), visual.top() + r.y())), r.size());
    }

    static void expectFilled(const QImage &grab, const QRect &r, const QColor &color)
    {
        for (QPoint p : { r.topLeft(), r.topRight(), r.bottomLeft(), r.bottomRight(), r.center() })
            EXPECT_EQ(grab.pixelColor(p), color)
                << p.x() << "," << p.y() << " " << text(grab.pixelColor(p).name());
        EXPECT_NE(grab.pixelColor(r.left() - 1, r.center().y()), color) << "left of it";
        EXPECT_NE(grab.pixelColor(r.right() + 1, r.center().y()), color) << "right of it";
    }

    kxtest::GalleryLookSettings settings;
    kxtest::X11Input input;
    std::unique_ptr<CGallerySkin> skin;
    std::unique_ptr<CGalleryListWindow> window;
};

} // namespace

TEST_P(GalleryLists, HoveringChangesOnlyTheHoveredRow)
{
    CKxTreelist *tree = page()->contactTree();
    const QModelIndex group = tree->model()->index(0, 0);
    const QModelIndex row = tree->model()->index(1, 0, group);
    const QImage before = kxtest::grabToFile(window.get(), QStringLiteral("not_hovered"));
    ASSERT_FALSE(before.isNull());

    QSignalSpy moves(tree, &CKxTreelist::mouseMove);
    const QRect rowRect = rowInWindow(tree, row);
    input.moveTo(window->mapToGlobal(rowRect.center()));
    ASSERT_TRUE(kxtest::waitUntil(
        [&] { return !moves.isEmpty() && moves.last().at(0).value<QModelIndex>() == row; }));
    const QImage hovered = kxtest::grabToFile(window.get(), QStringLiteral("hovered"));
    ASSERT_EQ(hovered.size(), before.size());
    const QRect diff = difference(before, hovered);
    ASSERT_FALSE(diff.isNull()) << "hovering changed nothing";
    EXPECT_TRUE(rowRect.contains(diff))
        << text(describe(diff)) << " outside the row " << text(describe(rowRect));
    EXPECT_EQ(
        hovered.pixelColor(rowRect.right() - 1, rowRect.top() + 1), CGalleryListPage::hoverColor());
    EXPECT_EQ(
        before.pixelColor(rowRect.right() - 1, rowRect.top() + 1), CGalleryListPage::rowColor());

    // Away again: the picture is as before.
    input.moveTo(QGuiApplication::primaryScreen()->geometry().bottomRight() - QPoint(5, 5));
    ASSERT_TRUE(kxtest::waitUntil([&] {
        return difference(before, window->grab().toImage().convertToFormat(before.format()))
            .isNull();
    }));
}

TEST_P(GalleryLists, PicturesSitWhereThePainterSays)
{
    const QImage grab = kxtest::grabToFile(window.get(), QStringLiteral("lists"));
    ASSERT_FALSE(grab.isNull());
    CKxTreelist *contacts = page()->contactTree();
    const QModelIndex colleagues = contacts->model()->index(0, 0);

    // A contact's photo and, on its lower right corner, the presence icon drawn unscaled.
    const QModelIndex ana = contacts->model()->index(0, 0, colleagues);
    const QRect photo = painted(contacts, ana, &CKxTreelistDelegate::getContactsHeadPhotoRect);
    ASSERT_FALSE(photo.isEmpty());
    EXPECT_EQ(photo.width(), static_cast<int>(64 * GetParam() * 0.5));
    // The presence icon covers the photo's lower right corner.
    const QColor face = CGalleryListPage::photoColor(0);
    for (QPoint p : { photo.topLeft(), photo.topRight(), photo.bottomLeft() })
        EXPECT_EQ(grab.pixelColor(p), face) << p.x() << "," << p.y();
    EXPECT_NE(grab.pixelColor(photo.topLeft() - QPoint(1, 0)), face);
    EXPECT_NE(grab.pixelColor(photo.topRight() + QPoint(1, 0)), face);
    EXPECT_NE(grab.pixelColor(photo.topLeft() - QPoint(0, 1)), face);
    const QRect row = rowInWindow(contacts, ana);
    const int presenceBottom = row.top() + (row.height() - photo.height()) / 2 + photo.height();
    const QPoint presenceCorner(photo.left() + photo.width(), presenceBottom);
    EXPECT_EQ(grab.pixelColor(presenceCorner), CGalleryListPage::presenceColor());
    const int side = CGalleryListPage::presenceSize();
    EXPECT_EQ(grab.pixelColor(presenceCorner - QPoint(side - 1, side - 1)),
        CGalleryListPage::presenceColor());
    EXPECT_NE(grab.pixelColor(presenceCorner - QPoint(side, side - 1)),
        CGalleryListPage::presenceColor());

    // The call button of a contact, and its badge 4 + 4 pixels before the button block.
    const QModelIndex cene = contacts->model()->index(2, 0, colleagues);
    const QRect button = painted(contacts, cene, &CKxTreelistDelegate::getContactsExRect);
    ASSERT_FALSE(button.isEmpty());
    expectFilled(grab, button, CGalleryListPage::buttonColor());
    const QColor badge(252, 178, 60);
    const int badgeRight = button.left() - 9;
    const int middle = button.center().y();
    EXPECT_EQ(grab.pixelColor(badgeRight - 2, middle), badge);
    EXPECT_NE(grab.pixelColor(badgeRight + 3, middle), badge);

    // The check icons of the organisation tree.
    CKxTreelist *org = page()->orgTree();
    const QModelIndex engineering = org->model()->index(0, 0);
    for (int r = 0; r < 2; ++r) {
        SCOPED_TRACE(r);
        const QModelIndex person = org->model()->index(r, 0, engineering);
        const bool checked = CKxTreeListItem::listItemData(person.data())->getCheck();
        const QRect box = painted(org, person, &CKxTreelistDelegate::getCheckboxRect);
        ASSERT_FALSE(box.isEmpty());
        EXPECT_EQ(box.width(), static_cast<int>(28 * GetParam() * 0.5));
        const QColor expected
            = checked ? CGalleryListPage::checkOnColor() : CGalleryListPage::checkOffColor();
        EXPECT_EQ(grab.pixelColor(box.topLeft()), expected);
        EXPECT_EQ(grab.pixelColor(box.bottomRight()), expected);
        EXPECT_NE(grab.pixelColor(box.left() - 1, box.center().y()), expected);
    }

    // The tree dialog: its picture's rim at the corner, its white inside around the list.
    QWidget *dialog = page()->treeDialog();
    const QImage dialogGrab = kxtest::grabToFile(dialog, QStringLiteral("tree_dialog"));
    EXPECT_EQ(dialogGrab.pixelColor(0, 0), QColor(160, 170, 185));
    EXPECT_EQ(dialogGrab.pixelColor(2, dialogGrab.height() / 2), QColor(Qt::white));
}

INSTANTIATE_TEST_SUITE_P(Factors, GalleryLists, ::testing::Values(1.0, 1.5),
    [](const ::testing::TestParamInfo<double> &info) {
        return info.param == 1.0 ? std::string("Factor1_0") : std::string("Factor1_5");
    });
