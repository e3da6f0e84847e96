// The profile parser: the tree it hands over, the failures it reports, the XML it writes.
#include "UpdaterAppTest.h"

#include "updater/app/CProfileObject.h"
#include "updater/app/CProfileParser.h"

#include <QTemporaryDir>

namespace {

// Keeps the last tree and every failure; makes no object for an element named "Refused".
class Listener : public IProfileParserListener
{
public:
    // The listener owns the tree it was handed and releases it here, so tests must not release
    // listener.root themselves.
    ~Listener()
    {
        if (root)
            root->Release();
    }
    // Returning null refuses the element, which makes the parser give up on the whole file.
    IXmlObject *CreateObject(const QString &name) override
    {
        return name == QLatin1String("Refused") ? nullptr : new CProfileObject;
    }
    // Each successful load hands over a new tree. The one held before is released first, so a
    // pointer kept from an earlier load is no longer valid.
    void OnElement(IXmlObject *tree) override
    {
        if (root)
            root->Release();
        root = tree;
    }
    void OnError(QString message) override { errors.append(message); }

    IXmlObject *root = nullptr;
    QStringList errors;
};

// Joins the attributes in index order, for example "a=1,b=2", so one comparison covers names,
// values and order.
QString attributes(IXmlObject *object)
{
    QStringList pairs;
    for (int i = 0; i < object->GetAttributeCount(); ++i) {
        QString name;
        QString value;
        object->GetAttribute(name, value, i);
        pairs.append(name + QLatin1Char('=') + value);
    }
    return pairs.join(QLatin1Char(','));
}

} // namespace

TEST(ProfileParser, HandsOverTheWholeTree)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("p.xaml"));
    ASSERT_TRUE(kxtest::writeFile(file,
        "<Root a=\"1\" b=\"2\">\n\t<Child k=\"v\"> text </Child>\n"
        "\t<Group>\r\n\t\t<Leaf/>\n\t</Group>\n</Root>"));
    Listener listener;
    CProfileParser *parser = new CProfileParser(&listener);
    EXPECT_TRUE(parser->Load(file));
    // The parser is released before the tree is looked at: the tree belongs to the listener and
    // must outlive the parser.
    parser->Release();
    ASSERT_NE(listener.root, nullptr);
    IXmlObject *root = listener.root;
    EXPECT_EQ(root->GetName(), QStringLiteral("Root"));
    EXPECT_EQ(attributes(root), QStringLiteral("a=1,b=2"));
    EXPECT_TRUE(root->GetText().isEmpty()); // tabs and line feeds are no text
    ASSERT_EQ(root->GetChildCount(), 2);
    IXmlObject *child = root->GetChild(0);
    EXPECT_EQ(child->GetText(), QStringLiteral(" text ")); // blanks are
    EXPECT_EQ(child->GetParent(), root);
    IXmlObject *group = root->GetChild(1);
    EXPECT_TRUE(group->GetText().isEmpty());
    ASSERT_EQ(group->GetChildCount(), 1);
    EXPECT_EQ(group->GetChild(0)->GetName(), QStringLiteral("Leaf"));
    // Depth counts from 0 at the root: Root is 0, Group 1 and Leaf 2.
    EXPECT_EQ(group->GetChild(0)->GetDepth(), 2);
    EXPECT_TRUE(listener.errors.isEmpty());
}

// Three failures with three messages: a file that cannot be loaded, one without a root element,
// and one with an element the listener refuses.
TEST(ProfileParser, ReportsWhatItCannotRead)
{
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("missing.xaml"));
    const QString noRoot = dir.filePath(QStringLiteral("declaration.xaml"));
    const QString refused = dir.filePath(QStringLiteral("refused.xaml"));
    ASSERT_TRUE(kxtest::writeFile(noRoot, "<?xml version=\"1.0\"?>\n<!-- nothing -->\n"));
    ASSERT_TRUE(kxtest::writeFile(refused, "<Root><Refused/></Root>"));
    Listener listener;
    CProfileParser parser(&listener);
    EXPECT_FALSE(parser.Load(missing));
    EXPECT_FALSE(parser.Load(noRoot));
    EXPECT_FALSE(parser.Load(refused));
    // The list is compared whole, so each failed load must report once and in the order of the
    // calls.
    EXPECT_EQ(listener.errors,
        (QStringList { QStringLiteral("Fail to load profile file( %1 )").arg(missing),
            QStringLiteral("Profile file root node is invalid"),
            QStringLiteral("Fail to parse profile file( %1 )").arg(refused) }));
    // Root had already been created when its child was refused, yet no partial tree is handed
    // over.
    EXPECT_EQ(listener.root, nullptr);
}

TEST(ProfileParser, WritesATreeAsIndentedXml)
{
    IXmlObject *root = new CProfileObject;
    // Initialize gives an object its name and its parent but does not put it in the parent's list;
    // AddChild does that, so both calls are needed for each child.
    root->Initialize(QStringLiteral("Root"), nullptr);
    root->SetAttribute(QStringLiteral("v"), QStringLiteral("a\"b'c"));
    IXmlObject *entry = new CProfileObject;
    entry->Initialize(QStringLiteral("sys:String"), root);
    entry->SetAttribute(QStringLiteral("x:Key"), QStringLiteral("ml_A"));
    entry->SetText(QStringLiteral("Tom & Jerry <3>"));
    root->AddChild(entry);
    IXmlObject *group = new CProfileObject;
    group->Initialize(QStringLiteral("Group"), root);
    root->AddChild(group);
    IXmlObject *empty = new CProfileObject;
    empty->Initialize(QStringLiteral("Empty"), group);
    group->AddChild(empty);

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("out.xaml"));
    Listener listener;
    CProfileParser parser(&listener);
    ASSERT_TRUE(parser.Save(file, root));
    // Each level is indented by two blanks, an element with text stays on one line, and one
    // without content is closed in its own tag. Quotes in the attribute and the characters &, <
    // and > in the text are written as entities.
    EXPECT_EQ(kxtest::readFile(file),
        QByteArray("<Root v=\"a&quot;b&apos;c\">\n"
                   "  <sys:String x:Key=\"ml_A\">Tom &amp; Jerry &lt;3&gt;</sys:String>\n"
                   "  <Group>\n"
                   "    <Empty />\n"
                   "  </Group>\n"
                   "</Root>\n"));
    // What it writes reads back as the same tree.
    ASSERT_TRUE(parser.Load(file));
    ASSERT_NE(listener.root, nullptr);
    // Compares the two trees by the XML they produce, which covers names, attributes, texts and
    // nesting at once.
    EXPECT_EQ(parser.ToXml(listener.root), parser.ToXml(root));
    EXPECT_FALSE(parser.Save(dir.path(), root)); // a folder cannot be written
    // The test built this tree, so it releases it; the one that was read back is the listener's.
    // The three objects below root were added to it and get no release of their own here.
    root->Release();
}
