// The skin's XML reader and the profile parser on it. Properties: a loaded table is a tree (links
// point forward to elements of the right parent, at most 64 attributes a node); what the
// parser's writer makes of a tree whose elements all have names loads again and is written the
// same once more. (An element without a name, which the reader lets through, cannot be written
// back readably: its first attribute would become its name.)
#include "FuzzSupport.h"

#include "updater/app/CProfileObject.h"
#include "updater/app/CProfileParser.h"
#include "updater/skin/CXmlReader.h"

#include <QString>

#include <vector>

namespace {

class Keeper : public IProfileParserListener
{
public:
    ~Keeper() { drop(); }
    IXmlObject *CreateObject(const QString &) override { return new CProfileObject; }
    void OnElement(IXmlObject *tree) override
    {
        drop();
        root = tree;
    }
    void OnError(QString) override { }
    void drop()
    {
        if (root)
            root->Release();
        root = nullptr;
    }
    IXmlObject *root = nullptr;
};

void checkTable(CXmlReader &reader)
{
    const quint32 count = reader.ElementCount();
    KX_FUZZ_CHECK(count >= 1, "no reserved entry");
    int length = 0;
    for (const QChar *t = reader.Text(); t && t[length].unicode(); ++length) { }
    for (quint32 i = 1; i < count; ++i) {
        const CXmlReader::Element &e = reader.GetElement(i);
        KX_FUZZ_CHECK(e.parent < i, "a parent after its child");
        KX_FUZZ_CHECK(e.firstChild == 0
                || (e.firstChild > i && e.firstChild < count
                    && reader.GetElement(e.firstChild).parent == i),
            "a first child of another parent");
        KX_FUZZ_CHECK(e.nextSibling == 0
                || (e.nextSibling > i && e.nextSibling < count
                    && reader.GetElement(e.nextSibling).parent == e.parent),
            "a sibling of another parent");
        CXmlReaderNode node(i, &reader);
        const int attributes = node.GetAttributeCount();
        KX_FUZZ_CHECK(
            attributes >= 0 && attributes <= CXmlReaderNode::kMaxAttributes, "too many attributes");
        for (int a = 0; a < attributes; ++a) {
            KX_FUZZ_CHECK(node.GetAttributeName(a) >= reader.Text(), "a name before the text");
            (void)CXmlReader::ToString(node.GetAttributeValue(a));
        }
        (void)CXmlReader::ToString(reader.ElementName(i));
        (void)CXmlReader::ToString(reader.ElementText(i));
    }
    (void)length;
}

bool allNamed(IXmlObject *root)
{
    std::vector<IXmlObject *> pending { root };
    while (!pending.empty()) {
        IXmlObject *object = pending.back();
        pending.pop_back();
        if (object->GetName().isEmpty())
            return false;
        for (int i = 0; i < object->GetChildCount(); ++i)
            pending.push_back(object->GetChild(i));
    }
    return true;
}

// The text the parser's writer makes of what the parser read; false when it read nothing.
bool roundTrip(const QByteArray &bytes, QByteArray *written, bool *named)
{
    Keeper keeper;
    CProfileParser parser(&keeper);
    if (!parser.LoadFromData(bytes, QStringLiteral("fuzz.xaml")))
        return false;
    KX_FUZZ_CHECK(keeper.root, "loaded without a tree");
    *written = parser.ToXml(keeper.root).toUtf8();
    *named = allNamed(keeper.root);
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    CXmlReader reader;
    reader.setKeepWhitespace((size & 1) == 0);
    if (reader.LoadFromData(bytes))
        checkTable(reader);
    else
        KX_FUZZ_CHECK(reader.ElementCount() == 0 && !reader.ErrorText().isEmpty(),
            "a failed load left a document or no reason");

    QByteArray first;
    bool named = false;
    if (!roundTrip(bytes, &first, &named) || !named)
        return 0;
    QByteArray second;
    KX_FUZZ_CHECK(roundTrip(first, &second, &named), "the writer's own text does not load");
    if (second != first) {
        std::fprintf(stderr, "first:\n%s\nsecond:\n%s\n", first.constData(), second.constData());
        KX_FUZZ_CHECK(false, "writing what was written changed it");
    }
    return 0;
}
