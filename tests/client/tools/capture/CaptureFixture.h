#pragma once

// The screen capture on an X server of its own: a known pattern fills the screen, the capture
// is opened over it and driven by real pointer and key input; what it shows is read back from
// the screen.
#include "KxClientTestSupport.h"
#include "KxGrab.h"
#include "KxTestLoop.h"
#include "KxX11Input.h"
#include "controls/CKxPushButtonEx.h"
#include "foundation/ClientGlobals.h"
#include "models/hub/CIMModels.h"
#include "runtime/CUserSettings.h"
#include "store/CUserAccount.h"
#include "tools/CScreenCapToolbar.h"
#include "tools/CScreenCapture.h"
#include "tools/CSelectionRect.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace capturetest {

// The pattern's colour at a screen point: every pixel differs from its neighbours, and none is
// black or white.
inline QRgb patternAt(int x, int y)
{
    return qRgb(40 + (x * 7) % 200, 40 + (y * 5) % 200, 40 + ((x + 3 * y) / 16) % 200);
}

inline QRgb dimmed(QRgb c)
{
    return qRgb(qRed(c) * 6 / 10, qGreen(c) * 6 / 10, qBlue(c) * 6 / 10);
}

// A frameless window over the whole screen that paints the pattern.
class PatternWindow : public QWidget
{
public:
    PatternWindow()
        : QWidget(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnBottomHint)
    {
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        m_picture = QImage(screen.size(), QImage::Format_RGB32);
        for (int y = 0; y < screen.height(); ++y) {
            QRgb *line = reinterpret_cast<QRgb *>(m_picture.scanLine(y));
            for (int x = 0; x < screen.width(); ++x)
                line[x] = patternAt(x, y);
        }
        setGeometry(screen);
    }
    const QImage &picture() const { return m_picture; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.drawImage(0, 0, m_picture);
    }

private:
    QImage m_picture;
};

class CaptureTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    static CUserSettings *settings()
    {
        return CIMModels::GetInstance()->getUserAccount()->getUserSettings();
    }
    static QRgb screenPixel(QPoint at)
    {
        return QGuiApplication::primaryScreen()
            ->grabWindow(0, at.x(), at.y(), 1, 1)
            .toImage()
            .pixel(0, 0);
    }
    static QImage screenImage()
    {
        return QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(
            QImage::Format_RGB32);
    }

    // Opens a capture over the pattern, with the pointer at `pointer`, and waits until it shows
    // the dimmed pattern.
    void open(QPoint pointer = QPoint(300, 200));
    // Waits until the capture has seen the pointer at that place.
    void moveTo(QPoint at);
    // Input on the capture, which has the focus first.
    void activate();
    void click(QPoint at, int button = 1);
    void drag(QPoint from, QPoint to, int step = 20);
    // Chooses a region by a drag and waits for the toolbar.
    void choose(QPoint from, QPoint to);
    void clickButton(QWidget *button);
    void key(unsigned long keysym);
    // Waits until the capture has ended; its result.
    int waitForEnd();
    QRect region() const { return capture->selection()->rect(); }
    CScreenCapToolbar *toolbar() const { return capture->toolbar(); }

    kxclienttest::ClientInstallation install;
    kxtest::X11Input input;
    std::unique_ptr<PatternWindow> pattern;
    QPointer<CScreenCapture> capture;
    int result = -1;
    QStringList notices;
};

} // namespace capturetest
