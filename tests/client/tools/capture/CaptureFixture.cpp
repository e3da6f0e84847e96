#include "CaptureFixture.h"

#include "foundation/Localizer.h"

namespace capturetest {

namespace {

// A generous bound for a busy machine; every wait ends as soon as its condition holds.
constexpr int kWait = 30000;

} // namespace

void CaptureTest::SetUp()
{
    ASSERT_TRUE(input.isValid());
    ASSERT_TRUE(install.isReady());
    ASSERT_TRUE(install.startHub());
    install.signIn();
    ASSERT_TRUE(install.useLanguage(Localizer::English));
    CScreenCapture::setNoticePresenter(
        [this](QWidget *, const QString &text) { notices.append(text); });
    pattern = std::make_unique<PatternWindow>();
    pattern->show();
    const QPoint probe(123, 77);
    ASSERT_TRUE(kxtest::waitUntil(
        [&] { return screenPixel(probe) == patternAt(probe.x(), probe.y()); }, kWait))
        << "the pattern is not on the screen";
}

void CaptureTest::TearDown()
{
    delete capture.data();
    CScreenCapture::setNoticePresenter({});
    CScreenCapToolbar::setSavePathChooser({});
    pattern.reset();
    KxClient::setUIFactor(1.0);
}

void CaptureTest::open(QPoint pointer)
{
    input.moveTo(pointer);
    ASSERT_TRUE(kxtest::waitUntil([&] { return QCursor::pos() == pointer; }, kWait));
    // A capture that ended has left the screen, and what lay under its windows is painted
    // again: the next one grabs the pattern alone.
    ASSERT_TRUE(kxtest::waitUntil([&] { return screenImage() == pattern->picture(); }, kWait))
        << "the pattern is covered";
    result = -1;
    capture = new CScreenCapture;
    QObject::connect(capture.data(), &QDialog::finished, [this](int r) { result = r; });
    capture->open();
    ASSERT_TRUE(kxtest::waitUntil([&] { return capture->isVisible(); }, kWait));
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QPoint probe(screen.width() * 3 / 4, screen.height() * 9 / 10);
    ASSERT_TRUE(kxtest::waitUntil(
        [&] { return screenPixel(probe) == dimmed(patternAt(probe.x(), probe.y())); }, kWait))
        << "the capture does not show the dimmed desktop";
    input.focus(capture->winId());
}

void CaptureTest::moveTo(QPoint at)
{
    input.moveTo(at);
    ASSERT_TRUE(kxtest::waitUntil([&] { return QCursor::pos() == at; }, kWait));
    // While the magnifier follows the pointer, the capture has seen the move once it holds it.
    if (capture && capture->phase() <= CScreenCapture::Selecting) {
        ASSERT_TRUE(
            kxtest::waitUntil([&] { return capture->selection()->pointer() == at; }, kWait));
    }
}

void CaptureTest::activate()
{
    // There is no window manager: the focus goes where a click would take it on a desktop.
    if (capture && capture->isVisible() && !capture->isActiveWindow()) {
        input.focus(capture->winId());
        kxtest::waitUntil([&] { return capture->isActiveWindow(); }, kWait);
    }
}

void CaptureTest::click(QPoint at, int button)
{
    activate();
    input.moveTo(at);
    input.press(button);
    input.release(button);
}

void CaptureTest::drag(QPoint from, QPoint to, int step)
{
    activate();
    input.drag(from, to, step);
}

void CaptureTest::choose(QPoint from, QPoint to)
{
    drag(from, to);
    ASSERT_TRUE(kxtest::waitUntil(
        [&] {
            return capture->phase() == CScreenCapture::Selected && toolbar()
                && toolbar()->isVisible();
        },
        kWait));
}

void CaptureTest::clickButton(QWidget *button)
{
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(kxtest::waitUntil([&] { return button->isVisible(); }, kWait));
    const QPoint centre = button->mapToGlobal(button->rect().center());
    // The toolbar may have just moved: wait until the server has it where Qt put it.
    ASSERT_TRUE(kxtest::waitUntil(
        [&] {
            const QRect placed = input.windowGeometry(button->window()->winId());
            return placed.topLeft() == button->window()->pos();
        },
        kWait));
    input.moveTo(centre);
    input.press();
    input.release();
}

void CaptureTest::key(unsigned long keysym)
{
    input.focus(capture->winId());
    input.tapKey(keysym);
}

int CaptureTest::waitForEnd()
{
    kxtest::waitUntil([&] { return result != -1; }, kWait);
    return result;
}

} // namespace capturetest
