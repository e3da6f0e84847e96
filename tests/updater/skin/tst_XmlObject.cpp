// The element objects a tree outlives its file in.
#include "updater/skin/CXmlObject.h"

#include <gtest/gtest.h>

#include <stdexcept>

// Checks the element objects that make up a skin tree: their links, depth, attributes, text and
// release. Initialize gives an object its name and parent, while AddChild separately puts it into
// the parent's list, so building a tree takes both calls. The tests hold raw pointers and release
// only the root, which takes its descendants with it; no pointer into the tree may be used after
// that.
TEST(XmlObject, KeepsNameTextAttributesAndChildren)
{
    IXmlObject *root = CreateXmlObject();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->Initialize(QStringLiteral("Root"), nullptr), 0);
    IXmlObject *child = CreateXmlObject();
    child->Initialize(QStringLiteral("Child"), root);
    EXPECT_EQ(root->AddChild(child), 1);
    EXPECT_EQ(child->OnComplete(), 0);

    EXPECT_EQ(root->GetDepth(), 0);
    EXPECT_EQ(child->GetDepth(), 1);
    EXPECT_EQ(child->GetParent(), root);
    EXPECT_EQ(root->GetChildCount(), 1);
    EXPECT_EQ(root->GetChild(0), child);
    // The only valid index is 0; one past the end and a negative one both throw instead of
    // returning null.
    EXPECT_THROW(root->GetChild(1), std::out_of_range);
    EXPECT_THROW(root->GetChild(-1), std::out_of_range);

    // An attribute set again keeps its place; names are exact.
    child->SetAttribute(QStringLiteral("Width"), QStringLiteral("80"));
    child->SetAttribute(QStringLiteral("Height"), QStringLiteral("30"));
    child->SetAttribute(QStringLiteral("width"), QStringLiteral("1"));
    EXPECT_EQ(child->SetAttribute(QStringLiteral("Width"), QStringLiteral("100")), 1);
    // Four calls after the first two names leave three entries: "Width" was overwritten at index
    // 0, while "width" is an attribute of its own at index 2.
    ASSERT_EQ(child->GetAttributeCount(), 3);
    QString name;
    QString value;
    EXPECT_EQ(child->GetAttribute(name, value, 0), 1);
    EXPECT_EQ(name, QStringLiteral("Width"));
    EXPECT_EQ(value, QStringLiteral("100"));
    child->GetAttribute(name, value, 2);
    EXPECT_EQ(name, QStringLiteral("width"));
    EXPECT_THROW(child->GetAttribute(name, value, 3), std::out_of_range);
    EXPECT_EQ(child->FindAttribute(QStringLiteral("Height"), value), 1);
    EXPECT_EQ(value, QStringLiteral("30"));
    EXPECT_EQ(child->FindAttribute(QStringLiteral("HEIGHT"), value), 0);

    // A null string is refused with 0, while an empty string that is not null is accepted with 1.
    EXPECT_EQ(child->SetText(QString()), 0);
    EXPECT_TRUE(child->GetText().isEmpty());
    EXPECT_EQ(child->SetText(QStringLiteral("")), 1);
    EXPECT_EQ(child->SetText(QStringLiteral("text")), 1);
    EXPECT_EQ(child->GetText(), QStringLiteral("text"));
    EXPECT_EQ(child->GetName(), QStringLiteral("Child"));
    EXPECT_EQ(root->Release(), 1); // the child goes with it
}

TEST(XmlObject, ReleasesADeepTreeWithoutDeepRecursion)
{
    IXmlObject *root = CreateXmlObject();
    root->Initialize(QStringLiteral("e"), nullptr);
    IXmlObject *parent = root;
    // Each new object becomes the parent of the next, giving a chain of 200001 objects with one
    // child per level. Releasing it with a nested call per level could use up the stack.
    for (int i = 0; i < 200000; ++i) {
        IXmlObject *child = CreateXmlObject();
        child->Initialize(QStringLiteral("e"), parent);
        parent->AddChild(child);
        parent = child;
    }
    EXPECT_EQ(root->Release(), 1);
}
