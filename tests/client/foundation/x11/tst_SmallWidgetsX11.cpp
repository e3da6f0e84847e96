// The small widgets and the skinned controls together in one window, as a user sees them at the
// screen's factor.
#include "KxClientWindows.h"
#include "KxGrab.h"
#include "controls/CKxMenu.h"
#include "foundation/CKXLinkLabel.h"
#include "foundation/CKxGeneralDialog.h"
#include "foundation/CKxHeadPhoto.h"
#include "foundation/CKxLoading.h"
#include "foundation/CKxProgressBar.h"
#include "foundation/CKxSearch.h"
#include "foundation/CKxShortcutEdit.h"
#include "foundation/CKxTextEdit.h"
#include "foundation/CUIControls.h"
#include "foundation/CUIPushButton.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QGridLayout>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

// Puts the small widgets into one dialog, with sizes scaled by f(), and judges them from a grabbed
// picture of that dialog. The sign-in comes first because it supplies the skin colour that one of
// the later pixel checks expects. The widgets are then created and laid out, and the dialog is
// shown and grabbed once the X server has exposed it. Last, a context-menu event is sent to the
// search field and its popup is grabbed as well.
class SmallWidgetsX11 : public kxclienttest::WindowTest
{
};

} // namespace

TEST_F(SmallWidgetsX11, TheControlsInOneWindow)
{
    signIn(QStringLiteral("#2F9AF5"));
    // The dialog lives on the stack and is the parent of each widget below, so its destructor
    // deletes them and the test needs no delete of its own.
    CKxGeneralDialog dialog(7, nullptr, f(620), f(420), QString(), true, f(30), 0, 0, true);
    dialog.SetTitle(QStringLiteral("Controls"));
    auto *grid = new QGridLayout;
    grid->setContentsMargins(f(12), f(12), f(12), f(12));
    grid->setSpacing(f(8));

    auto *photo = new CKxHeadPhoto(&dialog);
    const QString photoFile = install.path() + QStringLiteral("/photo.png");
    // One flat colour, so scaling the 80 by 80 image to f(80) cannot change the value of the pixel
    // sampled later.
    kxclienttest::solidImage(QSize(80, 80), qRgb(240, 150, 40)).save(photoFile, "PNG");
    photo->SetHeadPhoto(photoFile, f(80), f(80), nullptr, false);
    photo->SetBadgeVisible(true);
    // Takes rows 0 and 1 of the first column, beside the progress bar and the link.
    grid->addWidget(photo, 0, 0, 2, 1);

    auto *progress = new CKxProgressBar(&dialog);
    progress->setFixedSize(f(200), f(20));
    progress->setValue(40);
    progress->setLeftText(QStringLiteral("report.pdf"));
    progress->setRightText(QStringLiteral("40%"));
    grid->addWidget(progress, 0, 1);
    auto *loading = new CKxLoading(&dialog);
    loading->start();
    grid->addWidget(loading, 0, 2);

    auto *link = new CKXLinkLabel(&dialog);
    link->setText(QStringLiteral("https://example.org/help"));
    grid->addWidget(link, 1, 1);
    auto *shortcut = new CKxShortcutEdit(&dialog);
    shortcut->setText(QStringLiteral("Ctrl+Alt+P"));
    grid->addWidget(shortcut, 1, 2);

    auto *search = new CKxSearch(&dialog);
    search->SetButtonSize(QSize(f(16), f(16)));
    search->SetButtonImage(VL_BTN_NORMAL, QStringLiteral(":/Main/skin/main/user_add.png"), 0);
    search->ApplyButtonStyle();
    search->setText(QStringLiteral("typed text"));
    grid->addWidget(search, 2, 1);
    auto *text = new CKxTextEdit(&dialog);
    text->setPlainText(QStringLiteral("Several lines\nof plain text"));
    text->setFixedHeight(f(60));
    grid->addWidget(text, 2, 2);

    auto *check = new CUICheckBox(&dialog, QStringLiteral("#303030"), f(12));
    check->setText(QStringLiteral("Remember"));
    check->setChecked(true);
    grid->addWidget(check, 3, 0);
    auto *radio = new CUIRadioButton(&dialog, QStringLiteral("#303030"), f(12));
    radio->setText(QStringLiteral("English"));
    radio->setChecked(true);
    grid->addWidget(radio, 3, 1);
    auto *combo = new CUIComboBox(&dialog);
    combo->addItems({ QStringLiteral("Online"), QStringLiteral("Busy") });
    combo->setFixedSize(f(120), f(24));
    grid->addWidget(combo, 3, 2);
    auto *label = new CUILabel(&dialog, QStringLiteral("#2F9AF5"), f(14), true);
    label->setText(QStringLiteral("A bold label"));
    grid->addWidget(label, 4, 0);

    QList<CUIPushButton *> buttons;
    auto *row = new QHBoxLayout;
    // Half the height given to the buttons below: 12 for a height of 24, 18 for 36.
    const int radius = f(24) / 2;
    for (int type = 0; type <= 4; ++type) {
        auto *button
            = new CUIPushButton(&dialog, type, f(12), QRect(radius, radius, radius, radius));
        button->setFixedSize(f(69), f(24));
        button->setText(QStringLiteral("Type %1").arg(type));
        row->addWidget(button);
        // Appended in the order of the loop, so the index in the list equals the type; the colour
        // checks rely on that.
        buttons << button;
    }
    auto *icon = new CUIPushButtonEx(&dialog, 1, f(12));
    icon->setText(QStringLiteral("Icon"));
    row->addWidget(icon);
    grid->addLayout(row, 5, 0, 1, 3);
    dialog.SetContentLayout(grid, true, true);
    dialog.move(100, 100);
    dialog.show();
    // windowHandle() is null until show() has created the native window, so the wait must come
    // after it.
    ASSERT_TRUE(kxtest::waitUntil([&] { return dialog.windowHandle()->isExposed(); }));

    // The factor is part of the name, so runs at different factors do not overwrite each other's
    // picture.
    const QImage picture
        = kxtest::grabToFile(&dialog, QStringLiteral("small-widgets-%1").arg(f.factor()));
    ASSERT_FALSE(picture.isNull());
    // Maps a point inside a widget to dialog coordinates and uses it directly as a pixel position.
    // This holds while the picture has one pixel per widget unit.
    const auto at
        = [&](QWidget *w, QPoint p) { return QColor(picture.pixel(w->mapTo(&dialog, p))); };
    // The photo in the middle of its button, the red type-4 button, the type-0 one in the skin.
    EXPECT_EQ(at(photo, QPoint(photo->width() / 3, photo->height() / 3)), QColor(240, 150, 40));
    // Sampled at half the height, where a rounded corner no longer cuts into the button, and close
    // to its left edge.
    EXPECT_EQ(at(buttons[4], QPoint(f(6), buttons[4]->height() / 2)), QColor(0xF6, 0x5C, 0x44));
    EXPECT_EQ(at(buttons[0], QPoint(f(6), buttons[0]->height() / 2)), QColor(0x2F, 0x9A, 0xF5));
    EXPECT_EQ(at(buttons[2], QPoint(f(6), buttons[2]->height() / 2)), QColor(Qt::white));

    // The text field's menu, skinned.
    QContextMenuEvent menuRequest(QContextMenuEvent::Mouse, QPoint(4, 4));
    // sendEvent delivers the event before it returns and does not take ownership, so an event on
    // the stack is fine here.
    QApplication::sendEvent(search, &menuRequest);
    ASSERT_TRUE(kxtest::waitUntil([&] { return search->isMenuVisible(); }));
    const QImage menu
        = kxtest::grabToFile(search->contextMenu(), QStringLiteral("edit-menu-%1").arg(f.factor()));
    EXPECT_FALSE(menu.isNull());
    // The popup is closed here so that it is not still open when the dialog and its children are
    // destroyed.
    search->contextMenu()->hide();
}
