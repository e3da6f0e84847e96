/*
 * Checks the factory that turns a CTreeItemInfo record and a type number into a list row: which
 * row class comes out, and which texts, counts, fonts, colours and pictures it carries. The
 * fixture takes one look and one image cache before each test, and its helpers build rows with
 * that look and hand them back as owned pointers. The two-argument call of the factory is used
 * where the user's cached settings have to decide. Pictures are compared by address, so a test
 * passes when the row holds the very image of the cache or of the record, not an equal copy.
 */
#include "ListTestSupport.h"
#include "mainwindow/CTreeItemInfo.h"
#include "mainwindow/TreeItemFactory.h"
#include "models/hub/CIMModels.h"
#include "session/messages/CSetCacheParam.h"
#include "store/CUserAccount.h"

#include <typeinfo>

using namespace kxlisttest;

namespace {

class TreeItemFactory : public ListFixture
{
protected:
    // The base set-up runs first, and the look and the image cache are read after it. Both then
    // stay for the whole test, so rows made at different moments share the same look unless the
    // test changes m_look itself.
    void SetUp() override
    {
        ListFixture::SetUp();
        m_look = CTreeItemLook::current();
        m_images = CAppInstance::GetInstance()->getImageCache();
    }

    // Uses the three-argument form, so the row depends on the record and m_look. The factory's raw
    // pointer is owned here at once, and a null result stays a null pointer for the caller to
    // test.
    std::unique_ptr<CKxTreeListData> make(int type, const CTreeItemInfo &info) const
    {
        return std::unique_ptr<CKxTreeListData>(createTreeListData(type, &info, m_look));
    }
    // Ownership moves only when the cast succeeds. With another class, or no row at all, the cast
    // gives null: row still owns whatever was made and deletes it on return, and the caller gets
    // null. A class derived from T also passes, so the exact class has to be checked with typeid.
    template <class T> std::unique_ptr<T> makeAs(int type, const CTreeItemInfo &info) const
    {
        std::unique_ptr<CKxTreeListData> row = make(type, info);
        T *typed = dynamic_cast<T *>(row.get());
        if (typed)
            row.release();
        return std::unique_ptr<T>(typed);
    }
    QImage *image(int index) const { return m_images->getImage(index); }

    // A copy that a test may change; the next call of make() or makeAs() uses the changed values,
    // while rows already made were built from the old ones.
    CTreeItemLook m_look;
    CImageCache *m_images = nullptr;
};

// The hover background expected of rows of type 0 and type 11 when the style does not switch the
// highlight off.
const QColor kYellow(255, 251, 204);

} // namespace

// Every item type gives its row class; the types without one give null.
TEST_F(TreeItemFactory, ItemTypesGiveTheirRowClass)
{
    struct Row
    {
        int type;
        const std::type_info *rowClass; // null: no row
    };
    // Covers each number from 0 to 31, then 99 and -1 for values beyond both ends. Several types
    // share a class, so a new type needs its own line here even when its class is already listed.
    const Row rows[] = {
        { 0, &typeid(CKxContactsTreeListData) },
        { 17, &typeid(CKxContactsTreeListData) },
        { 1, &typeid(CKxTreeListData) },
        { 2, &typeid(CKxTreeListData) },
        { 22, &typeid(CKxOrgTreeListData) },
        { 3, &typeid(CKxGroupTreeListData) },
        { 11, &typeid(CKxContactsTreeListDataEx) },
        { 12, &typeid(CKxContactsTreeListDataEx) },
        { 20, &typeid(CKxContactsTreeListDataEx) },
        { 21, &typeid(CKxContactsTreeListDataEx) },
        { 24, &typeid(CKxContactsTreeListDataEx) },
        { 25, &typeid(CKxContactsTreeListDataEx) },
        { 29, &typeid(CKxContactsTreeListDataEx) },
        { 13, &typeid(CKxOrgTreeListData) },
        { 23, &typeid(CKxOrgTreeListData) },
        { 14, &typeid(CKxOrgTreeListData) },
        { 15, &typeid(CKxConversationTreeListData) },
        { 18, &typeid(CKxHistoryTreeListData) },
        { 19, &typeid(CKxMessageListData) },
        { 30, &typeid(CKxCommonTreeListData) },
        { 4, nullptr },
        { 5, nullptr },
        { 6, nullptr },
        { 7, nullptr },
        { 8, nullptr },
        { 9, nullptr },
        { 10, nullptr },
        { 16, nullptr },
        { 26, nullptr },
        { 27, nullptr },
        { 28, nullptr },
        { 31, nullptr },
        { 99, nullptr },
        { -1, nullptr },
    };
    // The values differ from each other and from zero, so a field that is not copied or is swapped
    // with another shows up. The data type 8 is separate from the row type: as a row type 8 gives
    // null, yet each row made here must report 8.
    CTreeItemInfo info;
    info.m_jid = QStringLiteral("u1");
    info.m_name = QStringLiteral("Ann");
    info.m_dataType = 8;
    info.m_style.rowHeight = 56;
    info.m_style.indentation = 12;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.type);
        const std::unique_ptr<CKxTreeListData> data = make(row.type, info);
        if (!row.rowClass) {
            EXPECT_EQ(data, nullptr);
            continue;
        }
        // Ends the test on null, because the next line dereferences the pointer.
        ASSERT_NE(data, nullptr);
        // typeid of a reference to a polymorphic object gives the class it was created as. The
        // comparison is therefore exact: a row of a derived class would fail here, though a
        // dynamic_cast would accept it.
        const CKxTreeListData &made = *data;
        EXPECT_EQ(typeid(made), *row.rowClass) << typeid(made).name();
        EXPECT_EQ(data->getJID(), QStringLiteral("u1"));
        EXPECT_EQ(data->getText(), QStringLiteral("Ann"));
        EXPECT_EQ(data->getDataType(), 8);
        EXPECT_EQ(data->getRowHeight(), 56);
        EXPECT_EQ(data->getIndentation(), 12);
        // Whether a row can expand follows the type, not the class: 13, 14, 22 and 23 all give
        // CKxOrgTreeListData, but 14 must not be expandable.
        const bool department
            = row.type == 1 || row.type == 2 || row.type == 13 || row.type == 22 || row.type == 23;
        EXPECT_EQ(data->getExpandable(), department);
    }
    // Type 0 gives a row when there is a record, so the null here comes from the missing record
    // alone.
    EXPECT_EQ(createTreeListData(0, nullptr, m_look), nullptr);
}

// A record as its constructor leaves it gives a bare row: no jid, no text, zero metrics and no
// pictures; a null photo keeps contact and conversation rows on their built-in picture.
TEST_F(TreeItemFactory, BareRecordGivesABareRow)
{
    const CTreeItemInfo info;
    EXPECT_TRUE(info.getName().isEmpty());
    EXPECT_TRUE(info.m_userDefineHeadPhoto.isNull());
    // The three types have three different classes. The cast succeeds for 15 and 30 only because
    // their classes derive from CKxContactsTreeListData, which lets one block check them all.
    for (int type : { 0, 15, 30 }) {
        SCOPED_TRACE(type);
        const auto row = makeAs<CKxContactsTreeListData>(type, info);
        ASSERT_NE(row, nullptr);
        EXPECT_TRUE(row->getJID().isEmpty());
        EXPECT_TRUE(row->getText().isEmpty());
        EXPECT_EQ(row->getRowHeight(), 0);
        EXPECT_EQ(row->getIndentation(), 0);
        EXPECT_EQ(row->getHeadPhotoImgPixmap(0), nullptr);
        EXPECT_TRUE(row->getHeadPhotoUserDefineImg().isNull());
        EXPECT_EQ(row->getCoverImage(), nullptr);
        EXPECT_EQ(row->getMessageCount(), 0);
    }
    // Now the record names a cache picture but still no photo of the user's own. The picture must
    // arrive in slot 0, and the photo must stay null so that it does not stand in for the picture.
    CTreeItemInfo withPicture;
    withPicture.m_headPhoto = image(6);
    const auto contact = makeAs<CKxContactsTreeListData>(0, withPicture);
    EXPECT_EQ(contact->getHeadPhotoImgPixmap(0), image(6));
    EXPECT_TRUE(contact->getHeadPhotoUserDefineImg().isNull());
}

// Unread counts read as decimal numbers; the mute mark of conversation rows.
TEST_F(TreeItemFactory, CountsAndMuteMarks)
{
    CUserAccount *account = CIMModels::GetInstance()->getUserAccount();
    m_installation.signIn();
    CSetCacheParam cache;
    // Each pair is an id and its setting. The table below expects a mute mark for ids stored with
    // "b" and none for the team stored with "a".
    cache.setGroups({ { "team-muted", "b" }, { "team-folded", "a" } });
    cache.setServiceNos({ { "service_no_7", "b" } });
    account->setUserCacheInfo(cache);

    struct Row
    {
        const char *name;
        int type;
        const char *count;
        const char *jid;
        bool mutedAtQueue; // m_muted, as a builder read it
        bool guiForm; // the two-argument form, which reads the user's settings
        int shownCount;
        bool mark;
    };
    // The text count is converted as a whole: "12" gives 12, while "abc", "x1" and an empty text
    // give 0. The two helper jids carry the mark even with m_muted false. In the last line m_muted
    // is true but the mark is expected off, because the two-argument form goes by the settings and
    // does not use the queued value.
    const Row rows[] = {
        { "letters count 0", 15, "abc", "u1", false, false, 0, false },
        { "a number", 15, "12", "u1", false, false, 12, false },
        { "empty count", 15, "", "u1", false, false, 0, false },
        { "message row count", 19, "12", "u1", false, false, 12, false },
        { "message row letters", 19, "x1", "u1", false, false, 0, false },
        { "muted when queued", 15, "1", "u1", true, false, 1, true },
        { "group helper always", 15, "", "group_helper_notice", false, false, 0, true },
        { "service helper always", 15, "", "serviceNo_helper_notice", false, false, 0, true },
        { "settings: muted team", 15, "", "team-muted", false, true, 0, true },
        { "settings: folded team", 15, "", "team-folded", false, true, 0, false },
        { "settings: muted service number", 15, "", "service_no_7", false, true, 0, true },
        { "settings: helper", 15, "", "group_helper_notice", false, true, 0, true },
        { "settings: plain person", 15, "", "u1", true, true, 0, false },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        CTreeItemInfo info;
        info.m_jid = QLatin1String(row.jid);
        info.m_messageCount = QLatin1String(row.count);
        info.m_muted = row.mutedAtQueue;
        // Both branches must yield a raw pointer, so make() gives up its ownership with release()
        // and data takes over the row whichever form built it.
        std::unique_ptr<CKxTreeListData> data(
            row.guiForm ? createTreeListData(row.type, &info) : make(row.type, info).release());
        const auto *contact = dynamic_cast<CKxContactsTreeListData *>(data.get());
        ASSERT_NE(contact, nullptr);
        EXPECT_EQ(contact->getMessageCount(), row.shownCount);
        // The mark is checked for conversation rows alone. The picture belonging to it is expected
        // on each of them, also where the mark is off, so showing it depends on getShowDisturb()
        // and not on a null picture.
        if (const auto *conversation = dynamic_cast<const CKxConversationTreeListData *>(contact)) {
            EXPECT_EQ(conversation->getShowDisturb(), row.mark);
            EXPECT_EQ(conversation->getDisturbImage(), image(86));
        }
    }
}

// Contact rows show a signature through the emoji parser, with the replacement word read when
// the look was taken.
TEST_F(TreeItemFactory, SignaturesShowEmojiAsTheirWord)
{
    struct Row
    {
        const char *name;
        QString sign;
        QString shown;
    };
    // The character lies above U+FFFF, so this string of one character holds two UTF-16 units.
    // Both must be replaced together: "happy " plus the character becomes "happy [Emoji]", with no
    // half left behind.
    const QString smile = QString::fromUcs4(U"\U0001F604", 1);
    const Row rows[] = {
        { "empty", QString(), QString() },
        { "plain", QStringLiteral("at work"), QStringLiteral("at work") },
        { "emoji", QStringLiteral("happy ") + smile, QStringLiteral("happy [Emoji]") },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        CTreeItemInfo info;
        info.m_sign = row.sign;
        EXPECT_EQ(makeAs<CKxContactsTreeListData>(0, info)->getUserSign(), row.shown);
    }
    // Conversation rows show their last message as given.
    CTreeItemInfo info;
    info.m_sign = QStringLiteral("ok ") + smile;
    EXPECT_EQ(makeAs<CKxConversationTreeListData>(15, info)->getUserSign(), info.m_sign);
}

// What each kind of row looks like, as the factory sets it.
TEST_F(TreeItemFactory, SetsTheLookOfEachRowKind)
{
    CTreeItemInfo info;
    info.m_jid = QStringLiteral("service_no_3");
    info.m_style.textPixelSize = 14;
    info.m_style.detailPixelSize = 12;
    info.m_style.selectRowHeight = 33;
    // The rows keep the address of this image, as the comparison with &button below shows. It is
    // declared before the rows, so it is destroyed after them.
    QImage button(8, 8, QImage::Format_ARGB32);
    info.m_imageButton = &button;
    info.m_checkable = true;
    info.m_checked = true;
    info.m_buttonText = QStringLiteral("Add");
    info.m_extraString = QStringLiteral("extra");
    info.m_infoText = QStringLiteral("(12)");

    const auto contact = makeAs<CKxContactsTreeListData>(0, info);
    EXPECT_EQ(contact->getTextFont().pixelSize(), 14);
    EXPECT_EQ(contact->getTextFont().family(), m_look.fontName);
    EXPECT_EQ(contact->getSignFont().pixelSize(), 12);
    EXPECT_EQ(contact->getSignFontColor(4), QColor(0x66, 0x66, 0x66));
    EXPECT_EQ(contact->getItemBgColor(KX_TLS_HOVER), kYellow);
    // Type 17 gives the same class as type 0, so its white background in this state is a choice
    // made by type.
    EXPECT_EQ(makeAs<CKxContactsTreeListData>(17, info)->getItemBgColor(KX_TLS_EXPAND_HOVER),
        QColor(255, 255, 255));

    const auto department = make(1, info);
    EXPECT_EQ(department->getExpandImgPtr(KX_TLS_HOVER), image(68));
    EXPECT_EQ(department->getExpandImgPtr(KX_TLS_EXPAND), image(67));
    EXPECT_EQ(department->getInfoText(), QStringLiteral("(12)"));
    // The info text of a department takes its size from the look, not from the 14 and 12 pixels of
    // the record's style.
    EXPECT_EQ(department->getInfoTextFont().pixelSize(), m_look.fontSize);
    // Type 22 gets a check box but ignores the record's m_checked, which is true here. Type 23
    // below has the same class and does take it over.
    const auto checkedDepartment = make(22, info);
    EXPECT_TRUE(checkedDepartment->getEnableCheck());
    EXPECT_FALSE(checkedDepartment->getCheck());
    EXPECT_EQ(checkedDepartment->getCheckIconImgPtr(KX_TLS_HOVER), image(58));
    EXPECT_EQ(checkedDepartment->getCheckIconImgPtr(KX_TLS_EXPAND_HOVER), image(57));

    const auto org = make(23, info);
    EXPECT_EQ(org->getExpandImgPtr(0), image(48));
    EXPECT_EQ(org->getExpandImgPtr(6), image(47));
    EXPECT_EQ(org->getSelectRowHeight(), 33);
    EXPECT_TRUE(org->getCheck());
    EXPECT_EQ(org->getInfoTextFont(), org->getTextFont());
    const auto user = make(14, info);
    // The record holds "(12)", which the department row of type 1 shows; a row of type 14 must
    // leave it out.
    EXPECT_EQ(user->getInfoText(), QString());
    EXPECT_EQ(user->getInfoTextColor(), QColor(85, 101, 113));

    // Contact rows with a button, by type and style.
    const auto plain = makeAs<CKxContactsTreeListDataEx>(11, info);
    EXPECT_EQ(plain->getItemBgColor(KX_TLS_HOVER), kYellow);
    EXPECT_EQ(plain->getImageButtonPtr(KX_TLS_NORMAL), &button);
    EXPECT_EQ(plain->getButtonText(), QStringLiteral("Add"));
    EXPECT_EQ(plain->getButtonTextFontColor(KX_TLS_HOVER), QColor(0, 147, 240));
    EXPECT_EQ(plain->getExtraString(), QStringLiteral("extra"));
    EXPECT_TRUE(plain->getCheck());
    EXPECT_EQ(plain->getCheckIconImgPtr(KX_TLS_NORMAL), image(58));
    EXPECT_EQ(plain->getItemBgDividingLine(), nullptr);
    // Works on a copy, so the rows made from info further down keep their highlight. With
    // noHighlight the yellow hover colour becomes fully transparent, alpha 0, and the dividing
    // line gets a picture where it was null before.
    CTreeItemInfo flat = info;
    flat.m_style.noHighlight = true;
    flat.m_style.dividingLine = true;
    const auto transparent = makeAs<CKxContactsTreeListDataEx>(11, flat);
    EXPECT_EQ(transparent->getItemBgColor(KX_TLS_HOVER), QColor(0, 0, 0, 0));
    EXPECT_EQ(transparent->getItemBgDividingLine(), image(53));
    const auto blue = makeAs<CKxContactsTreeListDataEx>(20, info);
    EXPECT_EQ(blue->getMouseHoverRowHeight(), 44);
    EXPECT_EQ(blue->getMouseHoverRowHeightEx(), 34);
    EXPECT_EQ(blue->getTextColor(KX_TLS_HOVER), QColor(255, 255, 255));
    EXPECT_EQ(blue->getTextColor(KX_TLS_EXPAND), QColor(130, 144, 154));
    // The default skin colour counts as dark.
    EXPECT_TRUE(m_look.darkSkin);
    EXPECT_EQ(makeAs<CKxContactsTreeListDataEx>(25, info)->getTextColor(0), QColor(255, 255, 255));
    // Changes a copy of the look and calls the factory directly, since make() would pass m_look.
    // The same record and type 25 then turn from white text to black, which shows that the skin
    // flag alone decides the colour.
    CTreeItemLook light = m_look;
    light.darkSkin = false;
    const std::unique_ptr<CKxTreeListData> onLight(createTreeListData(25, &info, light));
    EXPECT_EQ(onLight->getTextColor(0), QColor(0, 0, 0));
    EXPECT_TRUE(makeAs<CKxContactsTreeListDataEx>(25, info)->getShowButtonWhenItemHover());

    // Conversations: a service number wears the title picture; fonts scale with the factor.
    CTreeItemLook large = m_look;
    large.factor = 1.5;
    const std::unique_ptr<CKxTreeListData> conversationData(createTreeListData(15, &info, large));
    // Only looks at the row; conversationData remains the owner.
    const auto *conversation = dynamic_cast<CKxConversationTreeListData *>(conversationData.get());
    EXPECT_EQ(conversation->getTitleImage(), image(87));
    EXPECT_EQ(conversation->getTimeFont().pixelSize(), 16);
    EXPECT_EQ(conversation->getMessageFont().pixelSize(), 15);
    EXPECT_EQ(conversation->getExtSignFont().pixelSize(), 18);
    EXPECT_EQ(conversation->getTimerColor(), QColor(0x9b, 0x9b, 0x9b));
    // Either of two things brings the title picture. The jid "service_no_3" gave picture 87 above,
    // "u1" gives none, and "u1" with data type 12 gives 87 again.
    CTreeItemInfo person = info;
    person.m_jid = QStringLiteral("u1");
    EXPECT_EQ(makeAs<CKxConversationTreeListData>(15, person)->getTitleImage(), nullptr);
    person.m_dataType = 12;
    EXPECT_EQ(makeAs<CKxConversationTreeListData>(15, person)->getTitleImage(), image(87));

    // History rows: bold by the style, centred by the record.
    CTreeItemInfo history = info;
    // Bold reaches the name font but not the time font. Vertical centring is expected although the
    // record asks for horizontal centring alone. The count "3 new" is no number, so the row has to
    // keep it as text.
    history.m_style.boldText = true;
    history.m_nameHCenter = true;
    history.m_messageCount = QStringLiteral("3 new");
    const auto historyRow = makeAs<CKxHistoryTreeListData>(18, history);
    EXPECT_EQ(historyRow->getTextFont().weight(), QFont::Bold);
    EXPECT_EQ(historyRow->getTimeFont().weight(), QFont::Normal);
    EXPECT_TRUE(historyRow->getNameTextVCenter());
    EXPECT_TRUE(historyRow->getNameTextHCenter());
    EXPECT_EQ(historyRow->getMessageString(), QStringLiteral("3 new"));

    // Made from info, where boldText was not set, because the history changes went to a copy. The
    // bold weight here thus comes from the row type, and so do the button pictures 63 and 64,
    // which replace the record's own button.
    const auto message = makeAs<CKxMessageListData>(19, info);
    EXPECT_EQ(message->getTextFont().pixelSize(), 14);
    EXPECT_EQ(message->getTextFont().weight(), QFont::Bold);
    EXPECT_EQ(message->getImageButtonPtr(KX_TLS_NORMAL), image(63));
    EXPECT_EQ(message->getImageButtonPtr(KX_TLS_HOVER), image(64));
    EXPECT_EQ(message->getItemBgColor(KX_TLS_HOVER), QColor(229, 243, 252));

    QImage second(4, 4, QImage::Format_ARGB32);
    CTreeItemInfo common = info;
    common.m_headPhoto = image(1);
    common.m_secondHeadPhoto = &second;
    const auto commonRow = makeAs<CKxCommonTreeListData>(30, common);
    // The record's two head pictures land in slots 0 and 2 of the row, so a reader of the second
    // one must ask for index 2.
    EXPECT_EQ(commonRow->getHeadPhotoImgPixmap(0), image(1));
    EXPECT_EQ(commonRow->getHeadPhotoImgPixmap(2), &second);
    EXPECT_EQ(commonRow->getTextColor(1), QColor(255, 255, 255));
    EXPECT_EQ(commonRow->getItemBgColor(KX_TLS_HOVER), QColor(0x3d, 0xa5, 0xfe));
}

// The rows of one look share their fonts; a look whose family changes, or a row at another
// size or weight, never gets a font made for other values.
TEST_F(TreeItemFactory, SharedFontsFollowTheLookAndTheStyle)
{
    CTreeItemInfo info;
    info.m_name = QStringLiteral("Ann");
    info.m_style.textPixelSize = 14;
    info.m_style.detailPixelSize = 12;
    const auto first = makeAs<CKxContactsTreeListData>(0, info);
    const auto second = makeAs<CKxContactsTreeListData>(0, info);
    EXPECT_EQ(first->getTextFont(), second->getTextFont());
    EXPECT_EQ(first->getTextFont().pixelSize(), 14);
    EXPECT_EQ(first->getSignFont().pixelSize(), 12);

    // Bold at 12 pixels has the same family and size as the sign font of the contact rows and
    // differs in weight alone. If shared fonts were looked up without the weight, the contact row
    // made after it would get a bold sign font.
    CTreeItemInfo bold = info;
    bold.m_style.boldText = true;
    bold.m_style.textPixelSize = 12;
    const auto history = makeAs<CKxHistoryTreeListData>(18, bold);
    EXPECT_EQ(history->getTextFont().weight(), QFont::Bold);
    EXPECT_EQ(history->getTextFont().pixelSize(), 12);
    EXPECT_EQ(makeAs<CKxContactsTreeListData>(0, info)->getSignFont().weight(), QFont::Normal);

    // Later calls of makeAs() pass the changed look. Fonts already shared for the former family
    // must not come back, while the sizes 14 and 12 still come from the record.
    m_look.fontName = QStringLiteral("Liberation Mono");
    const auto renamed = makeAs<CKxContactsTreeListData>(0, info);
    EXPECT_EQ(renamed->getTextFont().family(), QStringLiteral("Liberation Mono"));
    EXPECT_EQ(renamed->getSignFont().family(), QStringLiteral("Liberation Mono"));
    EXPECT_EQ(renamed->getTextFont().pixelSize(), 14);
}
