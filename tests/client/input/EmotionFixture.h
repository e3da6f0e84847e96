#pragma once

// The expression picker's surroundings: a signed-in installation (its save folder holds the
// custom expressions), the core's translator showing each text id as "<id>", message boxes
// answered through the boxes' answerer (OK or Yes unless a test queues another answer), and
// loaders whose cells reach the grid at once.

#include "KxClientTestSupport.h"
#include "KxTestSupport.h"
#include "foundation/CKxMessageBox.h"
#include "foundation/ClientGlobals.h"
#include "input/CKXEMotionPanel.h"
#include "input/CKXEmotionToolbar.h"
#include "input/CustomExpressions.h"
#include "input/IKXEmotionToolbar.h"
#include "models/hub/CIMModels.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QObject>
#include <QStringList>

#include <gtest/gtest.h>

namespace emotiontest {

// "<id>", as kxtest::FakeLocalizer translates.
inline QString ids(const char *id)
{
    return QStringLiteral("<%1>").arg(QLatin1String(id));
}

// A window that opened the picker: writes down every call.
class RecordingOpener : public QObject, public IKXEmotionToolbar
{
public:
    void InsertEmotion(const QString &url) override { calls << "emotion " + url; }
    void InsertExpression(const QString &url) override { calls << "expression " + url; }
    void SetEmotionButtonChecked(bool checked) override
    {
        calls << QStringLiteral("checked %1").arg(checked);
    }
    QStringList calls;
};

inline bool writeImage(const QString &path, QSize size, QColor colour, const char *format = "PNG")
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image.save(path, format);
}

inline bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Waits until the page's loader has finished and every queued cell is in the grid.
inline bool waitLoaded(CKXEMotionPanel *page)
{
    return kxtest::waitUntil(
        [page] { return !page->isLoaderRunning() && page->queuedCells() == 0; }, 60000);
}

// Cells shown by a page, in grid order, by their paths.
inline QStringList shownPaths(const CKXEMotionPanel *page)
{
    QStringList paths;
    for (int row = 0; row < page->rowCount(); ++row)
        for (int column = 0; column < page->columnCount(); ++column)
            if (page->cellWidget(row, column))
                paths << page->cellPath(row, column);
    return paths;
}

class EmotionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(install.isReady());
        ASSERT_TRUE(install.startHub());
        install.signIn();
        CIMModels::GetInstance()->SetLocalizer(&localizer);
        m_previousDrain = CKXEMotionPanel::drainInterval();
        CKXEMotionPanel::setDrainInterval(0);
        CKXEmotionToolbar::resetFirstMenuShowForTests();
    }
    void TearDown() override
    {
        CKXEmotionToolbar::Release();
        CKXEMotionPanel::setDrainInterval(m_previousDrain);
        KxClient::setUIFactor(1.0);
        if (CIMModels *models = CIMModels::instanceIfCreated())
            models->SetLocalizer(nullptr);
    }

    static QString root() { return getCustomExpressionRoot(); }
    static QString groupFile(const QString &group, const QString &name)
    {
        return root() + QLatin1Char('/') + group + QLatin1Char('/') + name;
    }
    // Group folders made before the picker is.
    static void makeGroups(const QStringList &groups)
    {
        for (const QString &group : groups)
            QDir().mkpath(root() + QLatin1Char('/') + group);
    }

    kxtest::FakeLocalizer localizer;
    kxclienttest::ClientInstallation install;
    kxclienttest::BoxAnswers boxes { KX_MESSAGEBOX_YES };

private:
    int m_previousDrain = 100;
};

} // namespace emotiontest
