// The input edit's styles by kind, exactly as the templates give them, and what its button does
// outside the login's drop-down.
#include "KxClientWindows.h"
#include "controls/CKxControls.h"
#include "controls/CKxPushButton.h"
#include "controls/CKxTreeDialog.h"
#include "foundation/CSkinStyle.h"
#include "foundation/ClientGlobals.h"
#include "foundation/ClientServices.h"
#include "mainwindow/CKxInputEdit.h"

#include <QHBoxLayout>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

class InputEditStylesTest : public kxclienttest::WindowTest
{
protected:
    QString font() const { return KxClient::skinStyle()->getFontName(); }
};

// Twenty spaces stand between the two QLineEdit rules of a sheet. Sheets are compared as whole
// strings, so a run of another length fails the test although Qt would style the field alike.
const QString kGap(20, QLatin1Char(' '));

} // namespace

TEST_F(InputEditStylesTest, TheStyleSheetOfEachKind)
{
    // Kind 2 takes its background from this colour, (47,154,245): less 170, 150 and 220 it gives
    // -123, 4 and 25, and the negative channel is held at 0, hence rgba(0,4,25,50).
    signIn(QStringLiteral("#2F9AF5"));
    struct Row
    {
        int kind;
        QString sheet;
        QSize button;
        int height;
        QMargins margins;
        const char *placeholder;
    };
    // The markers follow the order of the arguments, not of the text: %1 to %4 are the left, top,
    // right and bottom border widths, %5 the image, %6 the font size, %7 the colour and %8 the
    // family.
    const QString image = QStringLiteral("QLineEdit{ background:rgba(0,0,0,0); border:0px; "
                                         "font:%6px; color: %7; font-family:%8;}")
        + kGap
        + QStringLiteral("QLineEdit{ border-left-width:%1px;border-top-width:%2px;border-right-"
                         "width:%3px;border-bottom-width:%4px;border-image:url(%5); }");
    const QMargins plain(0, 1, 2, 1);
    // Kind 5 is checked in the next test, at a factor of 1.5. Kinds 1 and 3 expect a button of
    // size 0 by 0, yet the object must exist, since the loop reads its size through the pointer.
    const Row rows[] = {
        { 0,
            image.arg(QStringLiteral("8"), QStringLiteral("4"), QStringLiteral("26"),
                QStringLiteral("4"), QStringLiteral(":/Login/skin/login/input_name.png"),
                QStringLiteral("13"), QStringLiteral("rgb(126,126,126)"), font()),
            QSize(29, 31), 31, plain, "" },
        { 1,
            image.arg(QStringLiteral("8"), QStringLiteral("3"), QStringLiteral("26"),
                QStringLiteral("3"), QStringLiteral(":/Login/skin/login/input_password.png"),
                QStringLiteral("13"), QStringLiteral("rgb(126,126,126)"), font()),
            QSize(0, 0), 29, plain, "" },
        // The default skin less 170, 150 and 220, at alpha 50; its text on a dark skin.
        { 2,
            QStringLiteral("QLineEdit{border:0; font:12px; color: #8cbce4 ;border-radius:15px; "
                           "font-family:%1;}")
                    .arg(font())
                + kGap
                + QStringLiteral("QLineEdit{ border-left-width:15px;border-top-width:4px;border-"
                                 "right-width:15px;border-bottom-width:4px;background:rgba(0,4,25,"
                                 "50) ; }"),
            QSize(15, 15), 30, QMargins(12, 1, 30, 1), "Search contacts, groups, organization" },
        { 3,
            image.arg(QStringLiteral("20"), QStringLiteral("4"), QStringLiteral("20"),
                QStringLiteral("4"), QStringLiteral(":/Main/skin/main/edit_bg.png"),
                QStringLiteral("12"), QStringLiteral("rgb(126,126,126)"), font()),
            QSize(0, 0), 30, plain, "" },
        { 4,
            QStringLiteral("QLineEdit{ border:1px solid rgb(203,216,224);background:rgba(255,255,"
                           "255,255);font:12px; color: rgb(0,0,0); font-family:%1;}")
                .arg(font()),
            QSize(16, 16), 30, plain, "" },
        { 6,
            image.arg(QStringLiteral("7"), QStringLiteral("4"), QStringLiteral("7"),
                QStringLiteral("4"), QStringLiteral(":/Main/skin/main/newgroup_search_edit_bg.png"),
                QStringLiteral("12"), QStringLiteral("rgb(53,53,53)"), font()),
            QSize(16, 16), 31, plain, "Search contacts, organization" },
        { 7,
            QStringLiteral("QLineEdit{ font:12px; color: #666666 ;border-radius:15px; "
                           "font-family:%1;}")
                    .arg(font())
                + kGap
                + QStringLiteral("QLineEdit{border-width:1px;border-style:solid;border-color:rgb("
                                 "206,210,216);background:rgba(255,255,255,255); }"),
            QSize(13, 15), 30, QMargins(12, 1, 30, 1), "Enter a search keyword" },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.kind);
        // Everything is read straight after construction, so the constructor alone has to apply
        // the style, sizes and placeholder.
        CKxInputEdit edit(nullptr, row.kind);
        EXPECT_EQ(edit.styleSheet(), row.sheet);
        EXPECT_EQ(edit.button()->size(), row.button);
        EXPECT_EQ(edit.height(), row.height);
        EXPECT_EQ(edit.textMargins(), row.margins);
        EXPECT_EQ(edit.placeholderText(), QString::fromUtf8(row.placeholder));
    }
    // An unknown kind is not styled.
    CKxInputEdit odd(nullptr, 9);
    EXPECT_TRUE(odd.styleSheet().isEmpty());
}

TEST_F(InputEditStylesTest, BordersFollowTheFactorAndTheLightSkin)
{
    // The light skin (240,188,89) less 170, 150 and 220 gives 70, 38 and -131, the last held at 0:
    // the rgba(70,38,0,50) expected below.
    signIn(QStringLiteral("#F0BC59"));
    // The factor is shared by the whole client, so it is set before the edits are built and put
    // back to 1.0 at the end; otherwise later tests in the same process would get scaled sizes.
    // The EXPECT checks go on after a failure and so still reach the reset.
    KxClient::setUIFactor(1.5);
    CKxInputEdit boxed(nullptr, 5);
    EXPECT_EQ(boxed.styleSheet(),
        QStringLiteral("QLineEdit{ border:1px solid rgb(203,216,224);background:rgba(255,255,255,"
                       "255);font:18px; color: rgb(0,0,0); font-family:%1;}")
            .arg(font()));
    EXPECT_EQ(boxed.height(), 45);
    CKxInputEdit search(nullptr, 2);
    EXPECT_TRUE(search.styleSheet().contains(QStringLiteral("color: #303030 ;")));
    EXPECT_TRUE(search.styleSheet().contains(QStringLiteral("background:rgba(70,38,0,50) ;")));
    // Only the side margins scale, 12 to 18 and 30 to 45; top and bottom stay at 1.
    EXPECT_EQ(search.textMargins(), QMargins(18, 1, 45, 1));
    // 15 times 1.5 is 22.5, and the fraction is dropped.
    EXPECT_EQ(search.button()->size(), QSize(22, 22));
    EXPECT_EQ(static_cast<QHBoxLayout *>(search.layout())->contentsMargins().right(), 18);
    KxClient::setUIFactor(1.0);
}

TEST_F(InputEditStylesTest, ASkinChangeKeepsThePlaceholderAndASearchFieldOnlySearches)
{
    signIn(QStringLiteral("#2F9AF5"));
    CKxInputEdit search(nullptr, 2);
    // This text differs from kind 2's own placeholder, so a restyle that put the default back
    // would show.
    search.setPlaceholderText(QStringLiteral("Find someone"));
    setSkinColor(QStringLiteral("#F0BC59"));
    search.UpdateSkinColors();
    EXPECT_EQ(search.placeholderText(), QStringLiteral("Find someone"));
    EXPECT_TRUE(search.styleSheet().contains(QStringLiteral("color: #303030 ;")));

    QSignalSpy searched(&search, &CKxInputEdit::searchText);
    search.setText(QStringLiteral("ali"));
    search.button()->click();
    search.button()->click();
    // Two clicks must give two signals. ASSERT stops the test on a wrong count, before last()
    // could be called on an empty list.
    ASSERT_EQ(searched.size(), 2);
    EXPECT_EQ(searched.last().first().toString(), QStringLiteral("ali"));
    EXPECT_FALSE(search.isDropDownOpen());
    EXPECT_FALSE(search.popup()->isVisible());
}

// The expected heights fit 24 for each row up to seven, a fixed 4, and 10 for each row up to three
// plus one more 10. One row gives 24 + 4 + 20 = 48, four give 96 + 4 + 40 = 140, and from seven on
// it stays at 168 + 4 + 40 = 212.
TEST_F(InputEditStylesTest, TheDropDownsHeightForItsRows)
{
    struct Row
    {
        int count;
        int height;
    };
    for (const Row &row : { Row { 1, 48 }, Row { 2, 82 }, Row { 3, 116 }, Row { 4, 140 },
             Row { 7, 212 }, Row { 8, 212 }, Row { 30, 212 } })
        EXPECT_EQ(CKxInputEdit::dropDownHeight(row.count, 1.0), row.height) << row.count;
    // Each part scales: 24 becomes 36, 4 becomes 6 and 10 becomes 15, so one row needs 72 and
    // eight need 318.
    EXPECT_EQ(CKxInputEdit::dropDownHeight(1, 1.5), 36 * 1 + 6 + 30);
    EXPECT_EQ(CKxInputEdit::dropDownHeight(8, 1.5), 36 * 7 + 6 + 60);
    // Without rows the height is 0, not the fixed parts alone.
    EXPECT_EQ(CKxInputEdit::dropDownHeight(0, 1.0), 0);
}
