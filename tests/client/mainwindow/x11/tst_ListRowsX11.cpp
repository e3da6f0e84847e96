// One tree list per row family, filled through the list engine on a real display, at the UI
// factor of the screen (1.0 below 1201 pixels of height, 1.5 from there): the grabs must show
// each row's photo, badge and mute mark where the factory's metrics put them.
#include "KxClientTestSupport.h"
#include "KxGrab.h"
#include "KxTestLoop.h"
#include "controls/CKxControls.h"
#include "controls/CKxTreeListData.h"
#include "controls/CKxTreeListItem.h"
#include "controls/CKxTreelist.h"
#include "controls/CKxTreelistDelegate.h"
#include "controls/CTreeModel.h"
#include "foundation/ClientGlobals.h"
#include "mainwindow/CCommonItemData.h"
#include "mainwindow/CKxBasicController.h"
#include "mainwindow/HeadPhotos.h"
#include "mainwindow/TreeItemFactory.h"
#include "mainwindow/TreeListHelpers.h"
#include "models/hub/CIMModels.h"
#include "models/people/CIMGroupModel.h"
#include "runtime/registry/CIMBussHandlers.h"
#include "session/command/CIMCommandHandler.h"
#include "session/teamservices/CGroupPortraits.h"
#include "shell/CAppInstance.h"
#include "teams/CTeamParam.h"

#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QGridLayout>
#include <QGuiApplication>
#include <QScreen>
#include <QSignalSpy>
#include <QWidget>
#include <QWindow>
#include <QtMath>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The painter's badge and mute-mark colours, as sampled in the grabs. They are repeated here by
// hand, so a change of either colour in the row painting must be made here too.
const QColor kBadge(252, 178, 60);
const QColor kMuteMark(0xA0, 0xA6, 0xAE);

// What a row shows, as its builder is told when the job is queued.
class RowRecord : public CCommonItemData
{
public:
    // Picks the row family in createTreeListData, while dataType travels inside the CTreeItemInfo.
    // Both come from the same kFamilies entry and have to stay a matching pair.
    int itemType = 0;
    int dataType = 0;
    QString sign;
    QString time;
    // Text, because CTreeItemInfo takes the count as text. A row without unread messages carries
    // "0", not an empty string.
    QString count;
    bool muted = false;
    // A person's photo file, or a team's head-photo reference read on the GUI thread.
    QString photo;
    // Tells buildJob how to read photo: through the team loader when true, through the person
    // loader when false.
    bool team = false;
    CTreeItemStyle style;
};

// Builds every row on the worker from its record: the photo loaded and masked there, the row
// data made by the factory with the look the job carries.
class FamilyController : public CKxBasicController
{
public:
    // The worker calls the virtual buildJob, so it has to stop while this class is still whole.
    // Left to the base destructor, a running job could call an override whose object part is
    // already gone.
    ~FamilyController() override { stopWorker(); }

    // Called on the GUI thread. The record is handed over as the job's payload and read later on
    // the worker, so the caller must fill it completely first and not touch it afterwards.
    void queueRow(RowRecord *record)
    {
        CGenDataJob job;
        job.kind = GENDATA_JOB_COMMON;
        job.payload = record;
        // The root index makes each record a top-level row, which is why the checks can find the
        // rows at 0, 1 and 2 directly below the root.
        job.parent = rootIndex();
        queueJob(job);
    }

protected:
    void buildJob(const CGenDataJob &job) override
    {
        // An unchecked cast: it holds because queueRow puts a RowRecord into the payload. A job
        // with another payload type must not be queued on this controller.
        const auto *record = static_cast<const RowRecord *>(job.payload);
        // The loaders have two outputs, a pointer and an image, and both are passed on to the row.
        // The pointer starts as null so that a loader which leaves it alone hands over no picture.
        QImage *picture = nullptr;
        QImage photo;
        if (record->team)
            groupHeadPhotoFromReference(7, record->photo, false, picture, photo);
        else
            getUserHeadPhoto(
                getHeadPhotoMutex(), record->m_id, 0, record->photo, false, picture, photo);
        CTreeItemInfo info;
        info.m_jid = record->m_id;
        info.m_name = record->m_name;
        info.m_sign = record->sign;
        info.m_time = record->time;
        info.m_messageCount = record->count;
        info.m_muted = record->muted;
        info.m_dataType = record->dataType;
        info.m_style = record->style;
        info.m_headPhoto = picture;
        info.m_userDefineHeadPhoto = photo;
        // The position -1 has to append: the checks expect the rows in the order in which they
        // were queued.
        handOverRow(
            -1, createTreeListData(record->itemType, &info, look()), job.parent, 0, INSERT_ROW);
    }
};

// One row's content. The same rows are repeated in each family, so that differences between the
// lists come from the family's layout and not from the data.
struct RowSpec
{
    const char *jid;
    const char *name;
    int count; // unread
    bool muted;
    QRgb photo;
};

// The badge's place, by the row painter's layout of each family.
enum class Badge { None, Conversation, Message, WithButton, Group };

// What differs between the families. The pixel values are base values that go through scaled()
// before use, both when the row is built and when its expected geometry is worked out.
struct Family
{
    const char *name;
    int itemType;
    int dataType;
    int rowHeight; // base pixels
    int indentation;
    // When false, the row is expected to show an arrow at its indentation, and the test looks for
    // that instead of the photo.
    bool hasPhoto;
    Badge badge;
    bool team;
};

// The position in this table is also the index into the lists, controllers and finish spies of the
// test, so these are filled in this order and addressed with the same f.
const Family kFamilies[] = {
    { "conversation", 15, 8, 56, 12, true, Badge::Conversation, false },
    { "contact", 0, 1, 48, 10, true, Badge::None, false },
    { "contact with button", 11, 3, 48, 10, true, Badge::WithButton, false },
    { "team", 3, 2, 48, 10, true, Badge::Group, true },
    { "organisation user", 14, 7, 48, 10, true, Badge::None, false },
    { "history", 18, 21, 50, 4, true, Badge::None, false },
    { "unread message", 19, 8, 56, 10, true, Badge::Message, false },
    { "common", 30, 24, 48, 11, true, Badge::None, false },
    { "department", 1, 5, 36, 8, false, Badge::None, false },
};

// Together the rows cover a one-digit badge, a muted row without unread messages, and a two-digit
// badge that grows wider than high. The waits, the row loop and the list height use a literal 3,
// so a further row means changing those as well.
const RowSpec kRows[] = {
    { "p1", "Ann Lee", 5, false, qRgb(220, 40, 40) },
    { "p2", "Bo Wang", 0, true, qRgb(40, 160, 60) },
    { "p3", "Cai Lin", 12, false, qRgb(40, 80, 220) },
};

// Whether a pixel is within tolerance of a colour.
bool near(QRgb pixel, const QColor &colour, int tolerance)
{
    // The tolerance applies to each channel separately. The pixel must also be fully opaque, so a
    // transparent one does not match even if its colour values do.
    return qAbs(qRed(pixel) - colour.red()) <= tolerance
        && qAbs(qGreen(pixel) - colour.green()) <= tolerance
        && qAbs(qBlue(pixel) - colour.blue()) <= tolerance && qAlpha(pixel) == 255;
}

// QRect's bottom() and right() are the last row and column inside the area, hence the <= in both
// loops. An empty area gives 0.
int countNear(const QImage &image, const QRect &area, const QColor &colour, int tolerance)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += near(kxtest::pixelAt(image, QPoint(x, y)), colour, tolerance);
    return n;
}

class ListRowsX11 : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The steps build on each other, and the ASSERTs end the set-up at the first that fails.
        ASSERT_TRUE(m_installation.isReady());
        ASSERT_TRUE(m_installation.startHub());
        ASSERT_TRUE(m_installation.useLanguage(0));
        m_factor
            = KxClient::uiFactorForScreenHeight(QGuiApplication::primaryScreen()->size().height());
        // The factor is kept in two places and both must hold the same value before a list or row
        // is made; otherwise the sizes computed here and the painted ones would drift apart.
        KxClient::setUIFactor(m_factor);
        CKxControls::setUIFactor(m_factor);
    }
    // Releases the singletons while m_installation still exists, since the fixture's members are
    // destroyed after TearDown. The next test then starts with fresh handlers.
    void TearDown() override
    {
        CIMBussHandlers::Release();
        CIMCommandHandler::Release();
        CAppInstance::Release();
    }

    // Cuts off the fraction instead of rounding: at 1.5, scaled(11) is int(16.5) = 16. Expected
    // sizes must be computed the same way to match to the pixel.
    int scaled(int n) const { return int(n * m_factor); }

    // A photo file of one colour.
    QString photoFile(const QString &name, QRgb colour) const
    {
        const QString path = m_installation.path() + QStringLiteral("/photos/") + name;
        // QImage::save does not create missing folders, so the folder is made first. The save is
        // checked with EXPECT because ASSERT cannot be used in a function that returns a value.
        QDir().mkpath(QFileInfo(path).absolutePath());
        EXPECT_TRUE(kxclienttest::solidImage(QSize(120, 120), colour).save(path));
        return path;
    }

    // A team's portrait, cached where the team handler finds it: its reference is the file.
    QString teamReference(const QString &teamId, QRgb colour) const
    {
        // The team needs both its head information in the group model and an image at the local
        // portrait path. The reference is asked for last, when both are in place, and the "png"
        // suffix agrees with the ending of the head information.
        CTeamParam team;
        team.setTeamId(teamId.toStdString());
        team.setHeadInfo("https://files.example/portraits/" + teamId.toStdString() + ".png");
        CIMModels::GetInstance()->GetGroupModel()->addGroup(team);
        const QString local = CGroupPortraits::getLocalPortraitPath(teamId, QStringLiteral("png"));
        QDir().mkpath(QFileInfo(local).absolutePath());
        EXPECT_TRUE(kxclienttest::solidImage(QSize(120, 120), colour).save(local));
        return groupHeadReference(teamId, 7, QString());
    }

    kxclienttest::ClientInstallation m_installation;
    double m_factor = 1.0;
};

// One program per screen: the suite is named after it.
using KX_SCREEN_SUITE = ListRowsX11;

} // namespace

// Works in three stages: fill one list per family and wait for the workers, apply the counts that
// come as later updates, then show the window and compare sampled pixels with positions computed
// again from the row's fonts and sizes.
TEST_F(KX_SCREEN_SUITE, RowsShowPhotoBadgeAndMuteMarkWhereTheFactoryPutsThem)
{
    const int listWidth = scaled(300);
    QWidget window;
    window.setStyleSheet(QStringLiteral("background: white;"));
    auto *grid = new QGridLayout(&window);
    grid->setSpacing(scaled(6));
    // The lists are children of the window, so plain pointers are enough. The spies and
    // controllers are declared after the window and are therefore destroyed before it, which stops
    // each worker while its list still exists.
    std::vector<CKxTreelist *> lists;
    std::vector<std::unique_ptr<FamilyController>> controllers;
    std::vector<std::unique_ptr<QSignalSpy>> finishes;
    int column = 0;
    for (const Family &family : kFamilies) {
        auto *list = new CKxTreelist(&window);
        // High enough for three rows of the tallest family without scrolling: 3 * 56 = 168 of 180
        // at factor 1.0, and 3 * 84 = 252 of 270 at 1.5.
        list->setFixedSize(listWidth, scaled(3 * 60));
        // Not scaled, unlike the other sizes. The expected badge positions below subtract the same
        // plain 10.
        list->treeDelegate()->setItemMarginRight(10);
        grid->addWidget(list, column / 4, column % 4);
        ++column;
        auto controller = std::make_unique<FamilyController>();
        controller->setTreelist(list);
        controller->setShakeEnabled(false);
        // The spy is attached before the first row is queued, so that a quick worker cannot finish
        // unnoticed.
        finishes.push_back(
            std::make_unique<QSignalSpy>(controller.get(), &CKxBasicController::list_finish));
        for (const RowSpec &spec : kRows) {
            auto *record = new RowRecord;
            record->m_id = QLatin1String(spec.jid);
            record->m_name = QLatin1String(spec.name);
            record->itemType = family.itemType;
            record->dataType = family.dataType;
            record->sign = QStringLiteral("Out until Monday");
            record->time = QStringLiteral("09:41");
            record->count = QString::number(spec.count);
            record->muted = spec.muted;
            record->team = family.team;
            // The column number, already raised above, keeps the photo files of the families
            // apart: the first family writes "1-p1.png".
            record->photo = family.team
                ? teamReference(QLatin1String(spec.jid), spec.photo)
                : photoFile(QStringLiteral("%1-%2.png").arg(column).arg(QLatin1String(spec.jid)),
                    spec.photo);
            record->style.rowHeight = scaled(family.rowHeight);
            record->style.indentation = scaled(family.indentation);
            record->style.textPixelSize = scaled(14);
            record->style.detailPixelSize = scaled(12);
            controller->queueRow(record);
        }
        lists.push_back(list);
        controllers.push_back(std::move(controller));
    }
    // Both conditions are needed: a finish signal by itself does not show that three rows have
    // arrived in the model.
    ASSERT_TRUE(kxtest::waitUntil([&] {
        for (size_t i = 0; i < lists.size(); ++i)
            if (finishes[i]->isEmpty() || lists[i]->getRootIndexRowCount() < 3)
                return false;
        return true;
    }));

    // Counts the factory leaves to later updates: teams through the controller, contacts with a
    // button through the row helper.
    for (size_t f = 0; f < lists.size(); ++f) {
        for (const RowSpec &spec : kRows) {
            const QModelIndex index
                = controllers[f]->findItemIndex(QLatin1String(spec.jid), QModelIndex());
            if (kFamilies[f].badge == Badge::Group)
                controllers[f]->updateItemState(
                    QLatin1String(spec.jid), QModelIndex(), false, spec.count);
            if (kFamilies[f].badge == Badge::WithButton) {
                // The count is written into the row's data first; the controller is then told
                // which row has changed.
                setItemMessageCount(index, spec.count);
                controllers[f]->updateTreeList(index);
            }
        }
    }

    // The grabs need painted content, so the window must be exposed and the events already posted
    // must have run before the first one is taken.
    window.show();
    ASSERT_TRUE(kxtest::waitUntil([&] { return window.windowHandle()->isExposed(); }));
    ASSERT_TRUE(kxtest::waitForPostedEvents());
    EXPECT_FALSE(kxtest::grabToFile(&window, QStringLiteral("all-lists")).isNull());

    const int photoSide = scaled(40);
    for (size_t f = 0; f < lists.size(); ++f) {
        const Family &family = kFamilies[f];
        SCOPED_TRACE(family.name);
        CKxTreelist *list = lists[f];
        const QImage shot = kxtest::grabToFile(
            list, QString::fromLatin1(family.name).replace(QLatin1Char(' '), QLatin1Char('-')));
        ASSERT_FALSE(shot.isNull());
        // visualRect answers in viewport coordinates, but the grab covers the whole list widget.
        // Without this offset a frame around the viewport would shift each sampled point.
        const QPoint offset = list->viewport()->geometry().topLeft();
        for (int r = 0; r < 3; ++r) {
            const RowSpec &spec = kRows[r];
            SCOPED_TRACE(spec.jid);
            const QModelIndex index = list->treeModel()->index(r, 0);
            const auto *row = CKxTreeListItem::listItemData(index.data());
            ASSERT_NE(row, nullptr);
            // The pixel checks below mean nothing if another row stands here, so a wrong id ends
            // the test at once.
            ASSERT_EQ(row->getJID(), QLatin1String(spec.jid));
            const QRect rect = list->visualRect(index).translated(offset);
            ASSERT_EQ(rect.height(), scaled(family.rowHeight));

            if (family.hasPhoto) {
                // The masked photo: its middle is the file's colour, its corner the background.
                const int d = rect.height() - photoSide;
                // An odd remainder puts the extra pixel above the photo. A history row at 1.5 is
                // 75 high with a photo of 60: d is 15, and the photo starts 7 + 1 = 8 pixels down.
                const int top = rect.top() + d / 2 + (d % 2);
                const QPoint middle(
                    rect.left() + scaled(family.indentation) + photoSide / 2, top + photoSide / 2);
                EXPECT_TRUE(near(kxtest::pixelAt(shot, middle), QColor(spec.photo), 3))
                    << "photo at " << middle.x() << "," << middle.y() << ": "
                    << kxtest::describePixel(kxtest::pixelAt(shot, middle)).toStdString();
                const QPoint corner(rect.left() + scaled(family.indentation) + 1, top + 1);
                // The tolerance is much wider than for the middle, which makes this check
                // stricter: even a pixel roughly like the photo's colour in the corner counts as
                // unmasked.
                EXPECT_FALSE(near(kxtest::pixelAt(shot, corner), QColor(spec.photo), 60))
                    << "the photo is not round";
            } else {
                // A department shows its arrow instead, left of the name.
                const QRect arrow(rect.left() + scaled(family.indentation), rect.top(), scaled(12),
                    rect.height());
                EXPECT_GT(countNear(shot, arrow, QColor(0x8A, 0x90, 0x99), 40), 0);
            }

            // Null for a row whose data is of another type. Such a row gets no signature height
            // and keeps the narrow badge width.
            const auto *person = dynamic_cast<const CKxContactsTreeListData *>(row);
            QRect badge;
            // QRect's right() is the last column inside the row, so this is the last column left
            // of the delegate's margin. The boxes below differ by one pixel depending on whether
            // they include it.
            const int right = rect.right() - 10;
            const int badgeHeight = scaled(18);
            int badgeWidth = badgeHeight;
            if (person) {
                const int text = QFontMetrics(person->getMessageFont())
                                     .horizontalAdvance(messageCountText(person))
                    + scaled(16);
                // A single digit keeps the round badge even if its text plus padding would be
                // wider. From 10 on the badge takes the text's width: digits 14 pixels wide give
                // 14 + 16 = 30 at factor 1.0, against a height of 18.
                if (text > badgeHeight && person->getMessageCount() >= 10)
                    badgeWidth = text;
            }
            const int nameHeight = QFontMetrics(row->getTextFont()).height();
            const int signHeight = person ? QFontMetrics(person->getSignFont()).height() : 0;
            const int margin = CKxControls::getTreeNameSignMargin();
            // Name, margin and signature are centred as one block. In a row of 56 with a margin of
            // 4, a name of 18 and a signature of 16, the name starts at (56 - 38) / 2 = 9 and the
            // signature at 9 + 18 + 4 = 31.
            const int nameTop = rect.top() + (rect.height() - margin - nameHeight - signHeight) / 2;
            const int signTop = nameTop + nameHeight + margin;
            switch (family.badge) {
            case Badge::None:
                break;
            case Badge::Conversation:
                // The + 1 makes the box end exactly on the column right. Mark and badge share that
                // edge and differ in size, 12 against 18 base pixels.
                if (spec.muted)
                    badge = QRect(right - scaled(12) + 1, signTop - 2, scaled(12), scaled(12));
                else
                    badge = QRect(right - badgeWidth + 1, signTop - 2, badgeWidth, badgeHeight);
                break;
            case Badge::Message:
                // Without the + 1 of the conversation row: this box ends one column further left,
                // and it starts level with the name instead of the signature.
                badge = QRect(right - badgeWidth, nameTop, badgeWidth, badgeHeight);
                break;
            case Badge::WithButton:
                badge = QRect(right - 4 - badgeWidth - 4,
                    rect.top() + (rect.height() - badgeHeight) / 2, badgeWidth, badgeHeight);
                break;
            case Badge::Group: {
                // The badge follows the name instead of the row's right edge. A name 51.3 pixels
                // wide is rounded up to 52, its last column is nameLeft + 51, and the badge starts
                // at nameLeft + 55.
                const int nameLeft = rect.left() + scaled(family.indentation) + photoSide + 4;
                const int nameRight = nameLeft
                    + qCeil(QFontMetricsF(row->getTextFont()).horizontalAdvance(row->getText()))
                    - 1;
                badge = QRect(nameRight + 4, rect.top() + (rect.height() - badgeHeight) / 2,
                    badgeWidth, badgeHeight);
                break;
            }
            }
            if (family.badge == Badge::None)
                continue;
            // Muting suppresses the badge in the conversation family alone; elsewhere the count
            // decides.
            const bool showsBadge
                = spec.count > 0 && !(family.badge == Badge::Conversation && spec.muted);
            // The badge's left end, clear of its digits.
            const QPoint end(badge.left() + badgeHeight / 4 + 1, badge.center().y());
            if (showsBadge) {
                EXPECT_TRUE(near(kxtest::pixelAt(shot, end), kBadge, 12))
                    << "badge at " << end.x() << "," << end.y() << ": "
                    << kxtest::describePixel(kxtest::pixelAt(shot, end)).toStdString();
                // Nothing of it beyond its box.
                const QPoint after(badge.right() + 3, badge.center().y());
                EXPECT_FALSE(near(kxtest::pixelAt(shot, after), kBadge, 12));
            } else if (family.badge != Badge::Conversation || !spec.muted) {
                // A muted conversation row is left out here because its box holds the mute mark;
                // it gets its own badge check below.
                EXPECT_EQ(countNear(shot, badge, kBadge, 12), 0);
            }
            if (family.badge == Badge::Conversation) {
                // The mute mark where a muted row's badge would be, and only there.
                const int mark = countNear(shot, badge, kMuteMark, 30);
                if (spec.muted) {
                    // A few pixels of a similar shade could come from smoothed edges, so more than
                    // three are asked for.
                    EXPECT_GT(mark, 3) << "no mute mark in " << badge.x() << "," << badge.y();
                    EXPECT_EQ(countNear(shot, badge, kBadge, 12), 0);
                } else {
                    EXPECT_EQ(mark, 0);
                }
            }
        }
    }
}
