// Labels and input controls: click-label signals, the emotion label's animation, the image label,
// and which state's text style a check box ends up with.
#include "ControlsTestUtil.h"
#include "KxTestLoop.h"
#include "KxWidgetEvents.h"

#include "controls/CKXClickLabel.h"
#include "controls/CKXEmotionLabel.h"
#include "controls/CKxCheckBox.h"
#include "controls/CKxImage.h"
#include "controls/CKxLabel.h"

#include <QApplication>
#include <QBuffer>
#include <QHelpEvent>
#include <QMovie>
#include <QSignalSpy>
#include <QTemporaryDir>

TEST(ClickLabel, SignalsPerButtonAndHover)
{
    CKXClickLabel label;
    label.resize(50, 20);
    QSignalSpy clicked(&label, &CKXClickLabel::clicked);
    QList<QContextMenuEvent *> menu;
    QObject::connect(
        &label, &CKXClickLabel::showcontextMenu, [&menu](QContextMenuEvent *e) { menu.append(e); });
    QSignalSpy enter(&label, &CKXClickLabel::enter);
    QSignalSpy leave(&label, &CKXClickLabel::leave);
    const QPoint at = label.mapToGlobal(QPoint(5, 5));
    struct Case
    {
        Qt::MouseButton button;
        int clicks, menus;
    };
    for (const Case &c : { Case { Qt::LeftButton, 1, 0 }, Case { Qt::RightButton, 1, 1 },
             Case { Qt::MiddleButton, 1, 1 } }) {
        kxtest::sendMouse(&label, QEvent::MouseButtonRelease, at, c.button);
        EXPECT_EQ(clicked.count(), c.clicks) << c.button;
        EXPECT_EQ(menu.count(), c.menus) << c.button;
    }
    EXPECT_EQ(menu.at(0), nullptr);
    // A press is left to the widget below.
    EXPECT_FALSE(
        kxtest::sendMouse(&label, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton));
    kxtest::sendHover(&label, QEvent::Enter);
    kxtest::sendHover(&label, QEvent::Leave);
    EXPECT_EQ(enter.count(), 1);
    EXPECT_EQ(leave.count(), 1);
}

TEST(Label, TranslucentAndOwnToolTips)
{
    CKxLabel label(QStringLiteral("text"), nullptr);
    EXPECT_TRUE(label.testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_EQ(label.text(), QStringLiteral("text"));
    QHelpEvent noTip(QEvent::ToolTip, QPoint(1, 1), QPoint(1, 1));
    QApplication::sendEvent(&label, &noTip);
    EXPECT_FALSE(noTip.isAccepted());
    label.setToolTip(QStringLiteral("tip"));
    QHelpEvent tip(QEvent::ToolTip, QPoint(1, 1), QPoint(1, 1));
    EXPECT_TRUE(QApplication::sendEvent(&label, &tip));
}

namespace {

// A two-frame GIF of 2 x 2 pixels, written by hand (Qt reads GIF but does not write it). Each
// frame's codes put a clear code before every pixel, so the code width stays at three bits.
QByteArray twoFrameGif()
{
    static const unsigned char data[] = { 'G', 'I', 'F', '8', '9', 'a', 2, 0, 2, 0, 0x80, 0, 0,
        // palette: red, blue
        0xff, 0, 0, 0, 0, 0xff,
        // loop forever
        0x21, 0xff, 0x0b, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0', 3, 1, 0, 0, 0,
        // frame 1, 10 ms: four pixels of colour 0
        0x21, 0xf9, 4, 0, 1, 0, 0, 0, 0x2c, 0, 0, 0, 0, 2, 0, 2, 0, 0, 2, 4, 0x04, 0x41, 0x10, 0x05,
        0,
        // frame 2, 10 ms: four pixels of colour 1
        0x21, 0xf9, 4, 0, 1, 0, 0, 0, 0x2c, 0, 0, 0, 0, 2, 0, 2, 0, 0, 2, 4, 0x0c, 0xc3, 0x30, 0x05,
        0, 0x3b };
    return QByteArray(reinterpret_cast<const char *>(data), sizeof(data));
}

} // namespace

TEST(EmotionLabel, PlaysWhileThePointerIsOver)
{
    CKXEmotionLabel label(24, 20, nullptr);
    EXPECT_EQ(label.minimumSize(), QSize(24, 20));
    EXPECT_EQ(label.maximumSize(), QSize(24, 20));
    QSignalSpy enter(&label, &CKXClickLabel::enter);
    QSignalSpy leave(&label, &CKXClickLabel::leave);

    // Without a movie: the signals, no animation.
    kxtest::sendHover(&label, QEvent::Enter);
    kxtest::sendHover(&label, QEvent::Leave);
    EXPECT_EQ(enter.count(), 1);
    EXPECT_EQ(leave.count(), 1);
    EXPECT_EQ(label.movie(), nullptr);

    QPixmap still(24, 20);
    still.fill(Qt::green);
    label.SetPixmap(new QPixmap(still));
    ASSERT_FALSE(label.pixmap(Qt::ReturnByValue).isNull());

    QBuffer *gif = new QBuffer;
    gif->setData(twoFrameGif());
    auto *movie = new QMovie(gif, "gif");
    gif->setParent(movie);
    ASSERT_TRUE(movie->isValid());
    ASSERT_EQ(movie->frameCount(), 2);
    label.SetMovie(movie);
    EXPECT_EQ(label.movie(), nullptr);

    kxtest::sendHover(&label, QEvent::Enter);
    EXPECT_EQ(label.movie(), movie);
    EXPECT_EQ(movie->state(), QMovie::Running);
    kxtest::sendHover(&label, QEvent::Leave);
    EXPECT_EQ(movie->state(), QMovie::NotRunning);
    EXPECT_EQ(label.pixmap(Qt::ReturnByValue).toImage().pixelColor(0, 0), QColor(Qt::green));
    EXPECT_EQ(enter.count(), 2);
    EXPECT_EQ(leave.count(), 2);
}

TEST(ImageLabel, ScalesToItsSizeAndKeepsThePictureOnAFailure)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QImage picture(200, 100, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    const QString path = dir.filePath(QStringLiteral("p.png"));
    ASSERT_TRUE(picture.save(path));

    CKxImage label;
    label.resize(50, 50);
    label.SetImage(path);
    const QPixmap shown = label.pixmap(Qt::ReturnByValue);
    EXPECT_EQ(shown.size(), QSize(50, 25));
    label.SetImage(dir.filePath(QStringLiteral("missing.png")));
    EXPECT_EQ(label.pixmap(Qt::ReturnByValue).cacheKey(), shown.cacheKey());
}

TEST(CheckBox, TheLaterStateTextStyleWins)
{
    CKxCheckBox box;
    box.SetTextColorAndSize(VL_CHECKBOX_UNCHECKED, QStringLiteral("rgb(255,0,0)"), 11);
    box.SetTextColorAndSize(VL_CHECKBOX_CHECKED, QStringLiteral("rgb(0,0,255)"), 17);
    box.SetStyleToControl();
    box.ensurePolished();
    // Both blocks use the same selector; the later, state 4's, wins even when unchecked.
    EXPECT_FALSE(box.isChecked());
    EXPECT_EQ(box.font().pixelSize(), 17);
    EXPECT_EQ(box.palette().color(QPalette::WindowText), QColor(0, 0, 255));
}
