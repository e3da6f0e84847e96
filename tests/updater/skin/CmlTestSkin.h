#pragma once

// A small skin folder for the markup tests: a resource dictionary, the test suite's pictures
// (drawn in plain colours by kx-skinart at build time from testskin.list), a handler that
// records what the controls report, and the hooks that resolve skin paths into the folder.
#include "SkinTestControls.h"
#include "TestHandler.h"

#include "updater/skin/CCmlController.h"
#include "updater/skin/CDynamicClass.h"
#include "updater/skin/ICmlObject.h"
#include "updater/skin/IHandler.h"
#include "updater/skin/SkinHooks.h"
#include "updater/skin/SkinImageCache.h"

#include "KxTestFiles.h"

#include <QColor>
#include <QFile>
#include <QImage>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace cmltest {

// Everything the controls below a window or canvas report, in order.
class RecordingHandler : public TestHandler
{
public:
    static inline QStringList *journal = nullptr;
    static inline int alive = 0;
    // A slider value the handler does not allow.
    static inline float refused = -1e9f;
    RecordingHandler() { ++alive; }
    ~RecordingHandler() override { --alive; }

    void note(const QString &event)
    {
        if (journal)
            *journal << event;
    }
    int OnClick(const QString &name) override
    {
        note(QStringLiteral("click ") + name);
        return 0;
    }
    int OnRightClick(const QString &name) override
    {
        note(QStringLiteral("rclick ") + name);
        return 0;
    }
    int OnDoubleClick(const QString &name) override
    {
        note(QStringLiteral("dblclick ") + name);
        return 0;
    }
    int OnSliderPosChanged(const QString &name, float value, int final) override
    {
        note(QStringLiteral("slider %1 %2 %3").arg(name).arg(double(value)).arg(final));
        return 0;
    }
    int CanSliderMoveTo(const QString &, float value) override { return value != refused; }
    int OnSelChanged(const QString &name, int index) override
    {
        note(QStringLiteral("sel %1 %2").arg(name).arg(index));
        return 0;
    }
    int OnHoverChanged(const QString &name, int index) override
    {
        note(QStringLiteral("hover %1 %2").arg(name).arg(index));
        return 0;
    }
    int OnDropDown(const QString &name) override
    {
        note(QStringLiteral("dropdown ") + name);
        return 0;
    }
    int OnCloseUp(const QString &name) override
    {
        note(QStringLiteral("closeup ") + name);
        return 0;
    }
    int OnItemClick(const QString &name, int index) override
    {
        note(QStringLiteral("item %1 %2").arg(name).arg(index));
        return 0;
    }
    int OnItemAction(const QString &name) override
    {
        note(QStringLiteral("more ") + name);
        return 0;
    }
    int OnSpeakerMoved(int index, float angle, float distance, int flag) override
    {
        note(QStringLiteral("moved %1 %2 %3 %4")
                 .arg(index)
                 .arg(double(angle), 0, 'f', 2)
                 .arg(double(distance), 0, 'f', 2)
                 .arg(flag));
        return 0;
    }
    int OnSpeakersRotated(const float *angles, int) override
    {
        note(QStringLiteral("rotated %1").arg(double(angles[0]), 0, 'f', 3));
        return 0;
    }
    void OnSpeakersAnimated() override { note(QStringLiteral("animated")); }
    int OnTabItemClick(const QString &name, const QString &itemName) override
    {
        note(QStringLiteral("tab %1 %2").arg(name, itemName));
        return 0;
    }
    void OnPanelScroll(bool vertical, int offset) override
    {
        note(QStringLiteral("scroll %1 %2").arg(vertical ? 1 : 0).arg(offset));
    }
    QString GetName() override { return QStringLiteral("MainWindow"); }
    void SetRootCtrl(CLayerWnd *layer) override
    {
        root = layer;
        note(QStringLiteral("root"));
    }
    bool OnCreateElement(
        const QString &name, ICmlObject *parent, const SkinRect &rect, bool visible) override
    {
        note(QStringLiteral("embed %1 %2,%3,%4,%5 %6 %7")
                 .arg(name)
                 .arg(rect.left)
                 .arg(rect.top)
                 .arg(rect.right)
                 .arg(rect.bottom)
                 .arg(visible ? 1 : 0)
                 .arg(parent ? parent->GetTypeName() : QString()));
        return true;
    }
    void UpdateUI() override { note(QStringLiteral("updateui")); }
    int OnInputKey(const QString &name, const QString &text) override
    {
        note(QStringLiteral("enter %1 %2").arg(name, text));
        return 1;
    }
    int OnContextMenu(const QString &name) override
    {
        note(QStringLiteral("menu ") + name);
        return 0;
    }
    int FocusControl(const QString &name) override
    {
        note(QStringLiteral("tick ") + name);
        return 1;
    }
    int OnInputKillFocus(const QString &name, const QString &text) override
    {
        note(QStringLiteral("blur %1 %2").arg(name, text));
        return 1;
    }

    CLayerWnd *root = nullptr;
};

// The control painted alone on a transparent picture of its size: the pixel at (x, y).
inline QRgb paintedAt(CxSkinCtrl *ctrl, int x, int y)
{
    const SkinRect rect = ctrl->GetRect();
    CDrawImage picture(rect.Width(), rect.Height());
    CDrawDC dc(&picture);
    ctrl->Draw(&dc, nullptr);
    Draw::Argb argb = 0;
    picture.GetPixel(x, y, &argb);
    return argb;
}

// The skin folder and the hooks into it, for one test.
class SkinFolder
{
public:
    SkinFolder()
    {
        EXPECT_TRUE(m_dir.isValid());
        s_base = m_dir.path() + QLatin1Char('/');
        SkinHooks hooks;
        hooks.skinFilePath = [](const QString &path) {
            return path.startsWith(QLatin1Char('/')) ? path : s_base + path;
        };
        hooks.translateText = [](const QString &text) {
            return text == QLatin1String("ml_ok") ? QStringLiteral("OK") : text;
        };
        hooks.lookupLanguageString = [](const QString &text, bool byKey) {
            return s_lookup ? s_lookup(text, byKey) : QString();
        };
        SkinHooks::Install(hooks);
        write(QStringLiteral("DesignDictResource.cml"), "<ResourceDictionary/>");
        // A registry of its own for each test: the recording handler is "MainWindow".
        CDynamicClass::ReleaseClassMap();
        CDynamicClass::Register<RecordingHandler>(QStringLiteral("MainWindow"));
    }
    ~SkinFolder()
    {
        s_lookup = nullptr;
        CDynamicClass::ReleaseClassMap();
        ReleaseSkinImageCache();
        SkinHooks::Install(SkinHooks());
    }
    QString path(const QString &relative) const { return s_base + relative; }
    // The language look-up the controls get while this folder lives; null finds nothing.
    static void setLookup(QString (*lookup)(const QString &text, bool byKey)) { s_lookup = lookup; }
    QString write(const QString &relative, const QByteArray &bytes) const
    {
        EXPECT_TRUE(kxtest::writeFile(path(relative), bytes));
        return path(relative);
    }
    // The test suite's picture of that name from the build's test skin, in one colour or split
    // in two colours left and right: the list and the test must agree on its size and colours.
    QString picture(const QString &name, int width, int height, QRgb colour, QRgb right = 0) const
    {
        const QString to = builtPicture(name);
        const QImage image(to);
        EXPECT_EQ(image.size(), QSize(width, height)) << name.toStdString();
        if (image.size() == QSize(width, height)) {
            EXPECT_EQ(image.pixel(0, 0), colour) << name.toStdString();
            EXPECT_EQ(image.pixel(width - 1, height - 1), right ? right : colour)
                << name.toStdString();
        }
        return to;
    }
    // Copies the test suite's built picture into the folder, under another name when given.
    QString builtPicture(const QString &name, const QString &as = QString()) const
    {
        const ::testing::TestInfo *test = ::testing::UnitTest::GetInstance()->current_test_info();
        const QString suite = test ? QString::fromLatin1(test->test_suite_name()) : QString();
        const QString from = QStringLiteral(KX_TEST_SKIN_DIR "/%1/%2").arg(suite, name);
        const QString to = path(as.isEmpty() ? name : as);
        QFile::remove(to);
        EXPECT_TRUE(QFile::copy(from, to)) << from.toStdString() << " is not in testskin.list";
        return to;
    }

private:
    QTemporaryDir m_dir;
    static inline QString s_base;
    static inline QString (*s_lookup)(const QString &, bool) = nullptr;
};

} // namespace cmltest
