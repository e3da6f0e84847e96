// Tree-list row data and nodes: defaults, the index rules of the per-state arrays, copies by
// class and what rows own.
#include "ControlsTestUtil.h"
#include "TreeTestUtil.h"

#include "controls/CKxControls.h"
#include "controls/CKxTreeListData.h"
#include "controls/CKxTreeListItem.h"

#include <functional>
#include <memory>
#include <typeinfo>

using kxtest::CountedImage;
using kxtest::CountedPayload;
using kxtest::DeletionCounter;

TEST(TreeListData, DefaultsFollowTheLookSettingsOfTheirConstruction)
{
    kxtest::LookSettingsGuard guard;
    CKxControls::setFontName(QStringLiteral("Liberation Serif"));
    CKxControls::setFontSize(15);
    // This class offers the getters of both font groups, so one row can check them all. It is
    // built between two family changes: the expected Serif shows that a row keeps the fonts of its
    // construction and ignores the later Mono.
    CKxMessageListData row;
    CKxControls::setFontName(QStringLiteral("Liberation Mono"));

    // The base's fonts at 10 points, the subclasses' at the library's pixel size.
    for (const QFont &font :
        { row.getTextFont(), row.getExtendTextFont(), row.getInfoTextFont() }) {
        EXPECT_EQ(font.family(), QStringLiteral("Liberation Serif"));
        EXPECT_EQ(font.pointSize(), 10);
    }
    for (const QFont &font :
        { row.getSignFont(), row.getMessageFont(), row.getTimeFont(), row.getButtonTextFont(3) }) {
        EXPECT_EQ(font.family(), QStringLiteral("Liberation Serif"));
        EXPECT_EQ(font.pixelSize(), 15);
    }
    EXPECT_EQ(row.getRowHeight(), 20);
    // -1 stands for a height that has not been set, unlike the normal row height, which starts at
    // a usable 20.
    EXPECT_EQ(row.getSelectRowHeight(), -1);
    EXPECT_EQ(row.getMouseHoverRowHeight(), -1);
    EXPECT_EQ(row.getMouseHoverRowHeightEx(), -1);
    EXPECT_EQ(row.getOnlineType(), -1);
    EXPECT_EQ(row.getDataType(), 0);
    EXPECT_EQ(row.getTextColor(0), QColor(0, 0, 0));
    EXPECT_EQ(row.getItemBgColor(4), QColor(255, 255, 255, 2));
    EXPECT_EQ(row.getSignFontColor(6), QColor(0, 0, 0));
    EXPECT_EQ(row.getButtonTextFontColor(0), QColor(255, 255, 255));
    EXPECT_EQ(row.getExtendTextColor(), QColor(145, 145, 153));
    // An invalid colour marks the extra sign colour as unset. The extra sign font likewise starts
    // as a plain QFont, not as one with the library's family.
    EXPECT_FALSE(row.getExtSignColor().isValid());
    EXPECT_EQ(row.getExtSignFont(), QFont());
    EXPECT_FALSE(row.getExpand());
    EXPECT_FALSE(row.getUserDataOwned());

    EXPECT_TRUE(CKxGroupTreeListData().getShowMessageCount());
    CKxConversationTreeListData conversation;
    EXPECT_FALSE(conversation.getExtSignColor().isValid());
    EXPECT_FALSE(conversation.getShowDisturb());
    EXPECT_EQ(conversation.getExtSignFont(), QFont());
}

namespace {

using Row = CKxMessageListData;

// One per-state array: stores a value at an index, and tells whether the entry at an index
// holds it.
struct StateArray
{
    const char *name;
    std::function<void(Row &, int)> set;
    std::function<bool(const Row &, int)> holds;
    // True where the setter takes index 7 as "all entries"; in the other arrays 7 is simply out of
    // range and the call changes nothing.
    bool sevenSetsAll;
};

// Only the address of this image matters; its pixels are never read. It is a static object, so a
// row that holds it must not have photo ownership switched on, or the row would try to delete it.
QImage g_marker(2, 2, QImage::Format_ARGB32);
// Has to differ from the default colours, black and white, or an untouched entry would seem to
// hold the mark.
const QColor kMark(10, 20, 30);
const QString kPath = QStringLiteral("marked.png");

// Each entry pairs a setter with a check on the matching getter, so one loop can apply the same
// index rule to arrays of different types. A new per-state array is covered by adding an entry
// here.
const StateArray kArrays[] = {
    { "text colour", [](Row &r, int i) { r.setTextColor(kMark, i); },
        [](const Row &r, int i) { return r.getTextColor(i) == kMark; }, true },
    { "sign colour", [](Row &r, int i) { r.setSignFontColor(kMark, i); },
        [](const Row &r, int i) { return r.getSignFontColor(i) == kMark; }, true },
    { "background colour", [](Row &r, int i) { r.setItemBgColor(kMark, i); },
        [](const Row &r, int i) { return r.getItemBgColor(i) == kMark; }, false },
    { "expand path", [](Row &r, int i) { r.setExpandImg(kPath, i); },
        [](const Row &r, int i) { return r.getExpandImg(i) == kPath; }, false },
    { "expand image", [](Row &r, int i) { r.setExpandImgPtr(&g_marker, i); },
        [](const Row &r, int i) { return r.getExpandImgPtr(i) == &g_marker; }, false },
    { "check icon", [](Row &r, int i) { r.setCheckIconImgPtr(&g_marker, i); },
        [](const Row &r, int i) { return r.getCheckIconImgPtr(i) == &g_marker; }, false },
    { "background image", [](Row &r, int i) { r.setItemBgImage(&g_marker, i); },
        [](const Row &r, int i) { return r.getItemBgImage(i) == &g_marker; }, false },
    { "status path", [](Row &r, int i) { r.setUserStatusImg(kPath, i); },
        [](const Row &r, int i) { return r.getUserStatusImg(i) == kPath; }, false },
    { "status image", [](Row &r, int i) { r.setUserStatusImgPtr(&g_marker, i); },
        [](const Row &r, int i) { return r.getUserStatusImgPtr(i) == &g_marker; }, false },
    { "head photo", [](Row &r, int i) { r.setHeadPhotoImgPixmap(&g_marker, i); },
        [](const Row &r, int i) { return r.getHeadPhotoImgPixmap(i) == &g_marker; }, false },
    { "button path", [](Row &r, int i) { r.setImageButton(kPath, i); },
        [](const Row &r, int i) { return r.getImageButton(i) == kPath; }, false },
    { "button image", [](Row &r, int i) { r.setImageButtonPtr(&g_marker, i); },
        [](const Row &r, int i) { return r.getImageButtonPtr(i) == &g_marker; }, false },
    { "button font",
        [](Row &r, int i) {
            // The check compares the family alone, so it depends on the library's current family
            // being another one. If that were Liberation Mono, a new row's entries would all seem
            // marked.
            QFont font(QStringLiteral("Liberation Mono"));
            r.setButtonTextFont(font, i);
        },
        [](const Row &r, int i) {
            return r.getButtonTextFont(i).family() == QStringLiteral("Liberation Mono");
        },
        false },
    { "button colour", [](Row &r, int i) { r.setButtonTextFontColor(kMark, i); },
        [](const Row &r, int i) { return r.getButtonTextFontColor(i) == kMark; }, false },
};

} // namespace

// Rows share their default fonts while the library's family and size stay; a change reaches
// the rows made after it.
TEST(TreeListData, SharedDefaultsFollowAChangeOfTheLookSettings)
{
    kxtest::LookSettingsGuard guard;
    struct Setting
    {
        const char *family;
        int size;
    };
    // The order matters: a first use, the same values again, a change of family alone, a change of
    // size alone, then a return to the first pair. The last two steps would catch defaults that
    // are refreshed for only one of the settings or kept from an earlier pair.
    const Setting settings[] = {
        { "Liberation Serif", 15 },
        { "Liberation Serif", 15 },
        { "Liberation Mono", 15 },
        { "Liberation Mono", 17 },
        { "Liberation Serif", 15 },
    };
    for (const Setting &setting : settings) {
        SCOPED_TRACE(QStringLiteral("%1 %2")
                         .arg(QLatin1String(setting.family))
                         .arg(setting.size)
                         .toStdString());
        CKxControls::setFontName(QLatin1String(setting.family));
        CKxControls::setFontSize(setting.size);
        const CKxContactsTreeListData row;
        EXPECT_EQ(row.getTextFont().family(), QLatin1String(setting.family));
        // The base's text font follows the family but not the library's size: it stays at 10
        // points when the size goes from 15 to 17, while the sign font moves to 17 pixels.
        EXPECT_EQ(row.getTextFont().pointSize(), 10);
        EXPECT_EQ(row.getSignFont().family(), QLatin1String(setting.family));
        EXPECT_EQ(row.getSignFont().pixelSize(), setting.size);
    }
}

TEST(TreeListData, IndexedSettersTouchOnlyTheirEntry)
{
    for (const StateArray &array : kArrays) {
        SCOPED_TRACE(array.name);
        // The valid entries run from 0 to 6. The list takes both ends and a middle one, then -1
        // and 8 as plain misses, and 7, whose effect depends on the array.
        for (int index : { -1, 0, 2, 6, 7, 8 }) {
            SCOPED_TRACE(index);
            // A new row for each index, since a mark left by an earlier index would make later
            // checks fail.
            Row row;
            array.set(row, index);
            for (int entry = 0; entry < KX_TLS_COUNT; ++entry) {
                // With index 7 the text colour is expected in all the entries and the background
                // colour in none. With -1 or 8 no entry equals the index, so the row must stay as
                // it was built.
                const bool expected = entry == index || (index == 7 && array.sevenSetsAll);
                EXPECT_EQ(array.holds(row, entry), expected) << "entry " << entry;
            }
        }
    }
}

TEST(TreeListData, GettersOutsideTheStatesGiveTheirFallback)
{
    Row row;
    // Index 7 marks all the entries, so no default is left in these two arrays. An invalid colour
    // from the getter then proves that it neither clamps to a neighbouring entry nor treats 7 as
    // the setter does.
    row.setTextColor(kMark, 7);
    row.setSignFontColor(kMark, 7);
    for (int index : { -1, 7, 9, 1000 }) {
        SCOPED_TRACE(index);
        EXPECT_FALSE(row.getTextColor(index).isValid());
        EXPECT_FALSE(row.getSignFontColor(index).isValid());
        EXPECT_EQ(row.getItemBgColor(index), QColor(255, 255, 255, 2));
        EXPECT_TRUE(row.getExpandImg(index).isEmpty());
        EXPECT_EQ(row.getExpandImgPtr(index), nullptr);
        EXPECT_EQ(row.getCheckIconImgPtr(index), nullptr);
        EXPECT_EQ(row.getItemBgImage(index), nullptr);
        EXPECT_EQ(row.getUserStatusImgPtr(index), nullptr);
        EXPECT_EQ(row.getHeadPhotoImgPixmap(index), nullptr);
        EXPECT_EQ(row.getImageButtonPtr(index), nullptr);
        EXPECT_EQ(row.getButtonTextFontColor(index), QColor(255, 255, 255));
        EXPECT_EQ(row.getButtonTextFont(index).family(), CKxControls::getFontName());
        // The fallback font is built from the family alone. It doesn't carry the library's pixel
        // size, which the stored button fonts do have.
        EXPECT_EQ(row.getButtonTextFont(index).pixelSize(),
            QFont(CKxControls::getFontName()).pixelSize());
    }
}

TEST(TreeListData, ExpandTakesEffectOnlyWhileExpandable)
{
    CKxTreeListData row;
    // A new row is not expandable, so this call is ignored and not remembered: making the row
    // expandable later doesn't expand it by itself.
    row.setExpand(true);
    EXPECT_FALSE(row.getExpand());
    row.setExpandable(true);
    row.setExpand(true);
    EXPECT_TRUE(row.getExpand());
    // Becoming unexpandable keeps the flag; clearing it needs expandability again.
    row.setExpandable(false);
    row.setExpand(false);
    // The row now reports itself expanded although it is not expandable, so code that needs to
    // know whether a row is really open has to look at both properties.
    EXPECT_TRUE(row.getExpand());
}

namespace {

struct CloneCase
{
    const char *name;
    std::function<CKxTreeListData *()> make;
    // A reference, because type_info can't be copied. It stays valid since the objects typeid
    // yields live until the program ends.
    const std::type_info &copyClass;
};

// Returns the base pointer whatever T is, so that every instance fits the one function type in
// CloneCase.
template <class T> CKxTreeListData *makeRow()
{
    return kxtest::namedRow<T>(QStringLiteral("jid"));
}

} // namespace

TEST(TreeListData, CopiesKeepTheirClassAndFields)
{
    const CloneCase cases[] = {
        { "history", makeRow<CKxHistoryTreeListData>, typeid(CKxHistoryTreeListData) },
        { "group", makeRow<CKxGroupTreeListData>, typeid(CKxGroupTreeListData) },
        { "message notice", makeRow<CKxMessageListData>, typeid(CKxMessageListData) },
        { "conversation", makeRow<CKxConversationTreeListData>,
            typeid(CKxConversationTreeListData) },
        { "contact with button", makeRow<CKxContactsTreeListDataEx>,
            typeid(CKxContactsTreeListDataEx) },
        { "organisation", makeRow<CKxOrgTreeListData>, typeid(CKxOrgTreeListData) },
        { "contact", makeRow<CKxContactsTreeListData>, typeid(CKxContactsTreeListData) },
        // A common row holds the contact fields only: it copies as a contact row.
        { "common", makeRow<CKxCommonTreeListData>, typeid(CKxContactsTreeListData) },
        { "base", makeRow<CKxTreeListData>, typeid(CKxTreeListData) },
    };
    for (const CloneCase &c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CKxTreeListData> source(c.make());
        // Set to a value of its own so that a copy that merely has the right class, with fields
        // left at their defaults, doesn't pass.
        source->setIndentation(7);
        std::unique_ptr<CKxTreeListData> copy(CKxTreeListItem::cloneListeItemData(source.get()));
        ASSERT_NE(copy, nullptr);
        // Applied to a reference to a polymorphic class, typeid gives the class of the object
        // itself; applied to the pointer it would give the pointer's type and tell nothing about
        // the copy.
        const CKxTreeListData &copied = *copy;
        EXPECT_EQ(typeid(copied), c.copyClass);
        EXPECT_EQ(copy->getJID(), QStringLiteral("jid"));
        EXPECT_EQ(copy->getIndentation(), 7);
    }
    EXPECT_EQ(CKxTreeListItem::cloneListeItemData(nullptr), nullptr);

    // The loop above checks base fields only. These two rows check fields that their subclasses
    // add, which a copy made through the base class would lose.
    CKxHistoryTreeListData history;
    history.setExtSignColor(Qt::green);
    history.setReplyStatusString(QStringLiteral("replied"));
    history.setMessageCount(4);
    std::unique_ptr<CKxTreeListData> historyCopy(CKxTreeListItem::cloneListeItemData(&history));
    auto *h = dynamic_cast<CKxHistoryTreeListData *>(historyCopy.get());
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->getExtSignColor(), QColor(Qt::green));
    EXPECT_EQ(h->getReplyStatusString(), QStringLiteral("replied"));
    EXPECT_EQ(h->getMessageCount(), 4);

    CKxGroupTreeListData group;
    // The default is true, so only false can show that the flag was copied.
    group.setShowMessageCount(false);
    std::unique_ptr<CKxTreeListData> groupCopy(CKxTreeListItem::cloneListeItemData(&group));
    EXPECT_FALSE(dynamic_cast<CKxGroupTreeListData *>(groupCopy.get())->getShowMessageCount());
}

TEST(TreeListData, DeletingByClassRunsTheRealDestructor)
{
    // A history row owning its photos, deleted through a base pointer.
    DeletionCounter photos;
    auto *history = new CKxHistoryTreeListData;
    // Ownership of the photos is off unless asked for; without this call the row would leave the
    // image alone and the count would stay 0.
    history->setDeleteHeadPhotoImage(true);
    history->setHeadPhotoImgPixmap(new CountedImage(&photos), 0);
    CKxTreeListItem::deleteListItemData(history);
    EXPECT_EQ(photos.deletions, 1);
    // Deleting null is allowed and does nothing, so callers need no check of their own.
    CKxTreeListItem::deleteListItemData(nullptr);
}

TEST(TreeListData, UserDataIsFreedOnceByItsOwner)
{
    DeletionCounter counter;
    {
        CKxTreeListData row;
        // The payload is kept as an untyped pointer, so the row can't run its destructor unaided;
        // the function passed here knows the real type.
        row.setUserData(new CountedPayload(&counter), true, kxtest::deleteCountedPayload);
        EXPECT_TRUE(row.getUserDataOwned());
    }
    EXPECT_EQ(counter.deletions, 1);

    // A copy holds the pointer but never owns it, whichever of the two goes first.
    for (bool copyFirst : { true, false }) {
        SCOPED_TRACE(copyFirst ? "copy deleted first" : "source deleted first");
        counter.deletions = 0;
        auto *source = new CKxContactsTreeListData;
        auto *payload = new CountedPayload(&counter);
        source->setUserData(payload, true, kxtest::deleteCountedPayload);
        CKxTreeListData *copy = CKxTreeListItem::cloneListeItemData(source);
        EXPECT_EQ(copy->getUserData(), payload);
        EXPECT_FALSE(copy->getUserDataOwned());
        CKxTreeListItem::deleteListItemData(copyFirst ? copy : source);
        // Deleting the copy first leaves the count at 0, and the source then brings it to 1. The
        // other way round the source frees the payload at once, and until the copy goes it holds a
        // dangling pointer, so a copy's user data must not be used after its source is gone.
        EXPECT_EQ(counter.deletions, copyFirst ? 0 : 1);
        CKxTreeListItem::deleteListItemData(copyFirst ? source : copy);
        EXPECT_EQ(counter.deletions, 1);
    }

    // Not owned: never freed.
    counter.deletions = 0;
    // Lives on the stack, so a row that freed it would corrupt memory. It is declared after the
    // counter it points to and is therefore destroyed before it.
    CountedPayload kept(&counter);
    {
        CKxTreeListData row;
        row.setUserData(&kept, false, kxtest::deleteCountedPayload);
    }
    EXPECT_EQ(counter.deletions, 0);

    // Without a deleter the memory is released as an untyped pointer is.
    CKxTreeListData plain;
    // Raw memory has no destructor to count, so this step has no expectation: it only runs the
    // path in which a row owns data but was given no deleter.
    plain.setUserData(::operator new(16), true);
}

TEST(TreeListData, AssignmentFreesWhatTheTargetOwnedUnlessItIsKept)
{
    DeletionCounter counter;
    auto *first = new CountedPayload(&counter);
    auto *second = new CountedPayload(&counter);
    {
        CKxTreeListData owner;
        owner.setUserData(first, true, kxtest::deleteCountedPayload);
        CKxTreeListData other;
        other.setUserData(second, true, kxtest::deleteCountedPayload);
        // Copy construction follows the same rule as cloning: the new row borrows first, and owner
        // remains the one that frees it.
        CKxTreeListData copyOfOwner(owner);

        // Freeing the old payload before comparing the pointers would leave owner with freed
        // memory here. Taking over the source's flag would lose the ownership, and first would
        // leak.
        owner = copyOfOwner; // the same pointer: still owned, not freed
        EXPECT_EQ(counter.deletions, 0);
        EXPECT_TRUE(owner.getUserDataOwned());

        copyOfOwner = other; // owned nothing: nothing freed, owns nothing now
        EXPECT_EQ(counter.deletions, 0);
        EXPECT_FALSE(copyOfOwner.getUserDataOwned());

        owner = other; // first is freed, second stays other's
        EXPECT_EQ(counter.deletions, 1);
        EXPECT_EQ(owner.getUserData(), second);
        EXPECT_FALSE(owner.getUserDataOwned());
    }
    // Locals go in reverse order: copyOfOwner frees nothing, other frees second, and owner, which
    // only borrowed second, goes last without touching it. That makes one deletion for each
    // payload.
    EXPECT_EQ(counter.deletions, 2);
}

TEST(TreeListData, HeadPhotosOwnedByTheRow)
{
    DeletionCounter counter;
    {
        CKxContactsTreeListData row;
        // Set before any photo is stored, so the replacements below already count as changes to
        // images the row owns.
        row.setDeleteHeadPhotoImage(true);
        auto *shared = new CountedImage(&counter);
        row.setHeadPhotoImgPixmap(shared, 0);
        row.setHeadPhotoImgPixmap(shared, 5); // one image in two entries
        row.setHeadPhotoImgPixmap(new CountedImage(&counter), 2);

        row.setHeadPhotoImgPixmap(new CountedImage(&counter), 2); // the old one at 2 goes
        EXPECT_EQ(counter.deletions, 1);
        // Setting the image an entry already holds must be recognised before the old one is
        // deleted, or the entry would be left pointing at freed memory.
        row.setHeadPhotoImgPixmap(row.getHeadPhotoImgPixmap(2), 2); // itself again: kept
        EXPECT_EQ(counter.deletions, 1);
        // Clearing an entry deletes its image only when no other entry holds it, so the setter has
        // to look through the rest of the array. Deleting it here would leave entry 0 dangling.
        row.setHeadPhotoImgPixmap(nullptr, 5); // still held at 0: kept
        EXPECT_EQ(counter.deletions, 1);
        EXPECT_EQ(row.getHeadPhotoImgPixmap(0), shared);

        // A copy owns none of them.
        std::unique_ptr<CKxTreeListData> copy(CKxTreeListItem::cloneListeItemData(&row));
        EXPECT_FALSE(
            dynamic_cast<CKxContactsTreeListData *>(copy.get())->getDeleteHeadPhotoImage());
        // Destroyed while the row is still alive, so that a deletion by the copy would show in the
        // count before the row's own deletions are added.
        copy.reset();
        EXPECT_EQ(counter.deletions, 1);
    }
    // The row deleted the images at 0 and 2, each once.
    EXPECT_EQ(counter.deletions, 3);

    // Without the flag the caller keeps its images.
    counter.deletions = 0;
    CountedImage kept(&counter);
    CountedImage other(&counter);
    {
        CKxContactsTreeListData row;
        row.setHeadPhotoImgPixmap(&kept, 2);
        // Replaces kept at the same entry. This covers both moments at which an owning row
        // deletes, the replacement and the row's end, and neither may touch these stack objects.
        row.setHeadPhotoImgPixmap(&other, 2);
    }
    EXPECT_EQ(counter.deletions, 0);
}

TEST(TreeListItem, NodeRules)
{
    CKxTreeListItem root(QVector<QVariant>(2, QString()));
    // A node without a parent answers 0, the same number as a first child, so the number alone
    // doesn't identify the root.
    EXPECT_EQ(root.childNumber(), 0);
    EXPECT_EQ(root.columnCount(), 2);
    // Valid positions run from 0 to the current child count. The root has no children yet, so 0 is
    // accepted, while -1 and 1 are refused and add nothing.
    EXPECT_FALSE(root.insertChildren(-1, 1, 2));
    EXPECT_FALSE(root.insertChildren(1, 1, 2));
    ASSERT_TRUE(root.insertChildren(0, 3, 2));
    EXPECT_EQ(root.childCount(), 3);
    EXPECT_EQ(root.child(-1), nullptr);
    EXPECT_EQ(root.child(3), nullptr);
    CKxTreeListItem *second = root.child(1);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->parent(), &root);
    EXPECT_EQ(second->childNumber(), 1);
    // A cell that was never filled and a column that doesn't exist both read as an invalid value;
    // only setData, by returning false, tells them apart.
    EXPECT_FALSE(second->data(0).isValid());
    EXPECT_FALSE(second->data(2).isValid());
    EXPECT_FALSE(second->setData(2, QStringLiteral("x")));
    EXPECT_FALSE(second->setData(-1, QStringLiteral("x")));
    EXPECT_TRUE(second->setData(1, QStringLiteral("x")));
    EXPECT_EQ(second->data(1).toString(), QStringLiteral("x"));

    // A parent that does not list the node.
    CKxTreeListItem stray(QVector<QVariant>(1), &root);
    EXPECT_EQ(stray.childNumber(), -1);
    stray.setParentItem(nullptr);

    // Columns change in every descendant.
    ASSERT_TRUE(second->insertChildren(0, 1, 2));
    // With two columns the positions 0 to 2 are valid, so 3 is refused. The next call puts two
    // columns in at 1, which makes four and moves "x" from column 1 to 3 in the child as well.
    EXPECT_FALSE(root.insertColumns(3, 1));
    ASSERT_TRUE(root.insertColumns(1, 2));
    EXPECT_EQ(root.columnCount(), 4);
    EXPECT_EQ(second->child(0)->columnCount(), 4);
    EXPECT_EQ(second->data(3).toString(), QStringLiteral("x"));
    // The range would need columns 3 and 4, but the last is 3; such a request is refused whole,
    // not cut down to fit. Removing 0 to 2 next leaves one column, with "x" now at 0.
    EXPECT_FALSE(root.removeColumns(3, 2));
    ASSERT_TRUE(root.removeColumns(0, 3));
    EXPECT_EQ(second->child(0)->columnCount(), 1);
    EXPECT_EQ(second->data(0).toString(), QStringLiteral("x"));

    EXPECT_FALSE(root.removeChildren(2, 2));
    EXPECT_FALSE(root.removeChildren(-1, 1));
    // Deletes the nodes at 0 and 1, so second dangles from here on and must not be used again.
    ASSERT_TRUE(root.removeChildren(0, 2));
    EXPECT_EQ(root.childCount(), 1);
}

TEST(TreeListItem, DeletesTheRowDataOfAllDescendantsOnce)
{
    DeletionCounter counter;
    // Gives the row a counted payload it owns and wraps the row for a cell. The chain is node,
    // row, payload, so each count stands for one row whose destructor has run.
    const auto owned = [&counter](CKxTreeListData *row) {
        row->setUserData(new CountedPayload(&counter), true, kxtest::deleteCountedPayload);
        return kxtest::rowValue(row);
    };
    // The root's own cells hold strings, so its destructor also meets values that are not row data
    // and has to pass over them.
    auto *root = new CKxTreeListItem(QVector<QVariant>(2, QString()));
    root->insertChildren(0, 2, 2);
    for (int i = 0; i < 2; ++i) {
        CKxTreeListItem *group = root->child(i);
        auto *groupRow = new CKxGroupTreeListData;
        // The same row data in both columns.
        group->setData(0, owned(groupRow));
        // Wraps the pointer directly: calling owned() again would give the group row a second
        // payload. The node has to notice that its two columns share one row and delete it once.
        group->setData(1, kxtest::rowValue(groupRow));
        group->insertChildren(0, 3, 2);
        for (int j = 0; j < 3; ++j) {
            group->child(j)->setData(0, owned(new CKxContactsTreeListData));
            group->child(j)->setData(1, owned(new CKxOrgTreeListData));
        }
    }
    delete root;
    // Two group rows and 2 * 3 * 2 = 12 child rows make 14, although 16 cells hold a pointer.
    EXPECT_EQ(counter.deletions, 2 + 2 * 3 * 2);
}

TEST(TreeListItem, ReadsRowDataFromAValue)
{
    CKxTreeListData row;
    EXPECT_EQ(CKxTreeListItem::listItemData(kxtest::rowValue(&row)), &row);
    EXPECT_EQ(CKxTreeListItem::listItemData(kxtest::rowValue(nullptr)), nullptr);
    // An empty value, a text and a number all give null instead of being read as a pointer, so a
    // caller can pass any cell and needs only a null check on the result.
    EXPECT_EQ(CKxTreeListItem::listItemData(QVariant()), nullptr);
    EXPECT_EQ(CKxTreeListItem::listItemData(QVariant(QStringLiteral("text"))), nullptr);
    EXPECT_EQ(CKxTreeListItem::listItemData(QVariant(42)), nullptr);
}
