// The skin's markup parser on a resource file, two dictionaries and a markup file, cut from one
// input at the lines "--8<--". Properties: the parser calls its listener only with objects it
// was handed or that the listener made in this parse; every object makes its control once,
// after its own attributes and before any child is made; a parse that returns a root ends with
// one EndParse of it, one that fails calls nothing after that; every dictionary tree is
// released with the parser.
#include "FuzzSupport.h"

#include "updater/skin/CCmlParser.h"
#include "updater/skin/CXmlObject.h"
#include "updater/skin/ICmlObject.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <map>
#include <memory>
#include <set>
#include <vector>

namespace {

class Object final : public ICmlObject
{
public:
    explicit Object(ICmlObject *parent)
        : m_parent(parent)
    {
    }
    int SetAttribute(const QString &, const QString &) override { return 1; }
    int Create() override
    {
        ++created;
        return 1;
    }
    void OnLoaded() override { }
    QString GetTypeName() override { return QString(); }
    void SetId(int) override { }
    void SetParent(ICmlObject *parent) override { m_parent = parent; }
    IxSkinObject *GetSkinObject() override { return nullptr; }
    ICmlObject *GetParent() override { return m_parent; }
    QSize GetSize() override { return QSize(); }
    void Release() override { }
    void CreateSkinControl() override { }
    int created = 0;

private:
    ICmlObject *m_parent;
};

// Counts the element objects alive, so that a tree not released shows.
class CountedXml final : public CXmlObject
{
public:
    static int alive;
    CountedXml() { ++alive; }
    ~CountedXml() override { --alive; }
};
int CountedXml::alive = 0;

class Listener final : public ICmlParserListener
{
public:
    ICmlObject *CreateElement(const QString &name, ICmlObject *parent) override
    {
        KX_FUZZ_CHECK(known(parent), "an element below an object not of this parse");
        KX_FUZZ_CHECK(!ended, "an element after the end");
        if (parent != host)
            KX_FUZZ_CHECK(
                static_cast<Object *>(parent)->created == 1, "a child before its parent's control");
        // Some names are not known, so that subtrees are dropped.
        if (name.startsWith(QLatin1Char('X')))
            return nullptr;
        objects.push_back(std::make_unique<Object>(parent));
        return objects.back().get();
    }
    int SetAttribute(ICmlObject *object, const QString &, const QString &) override
    {
        KX_FUZZ_CHECK(known(object), "an attribute for an object not of this parse");
        if (object != host)
            KX_FUZZ_CHECK(
                static_cast<Object *>(object)->created == 0, "an attribute after the control");
        return 1;
    }
    int CreateControl(ICmlObject *object) override
    {
        KX_FUZZ_CHECK(known(object) && object != host, "a control for an object not made here");
        return object->Create();
    }
    void EndParse(ICmlObject *root) override
    {
        KX_FUZZ_CHECK(!ended, "two ends");
        KX_FUZZ_CHECK(known(root), "the end of an object not of this parse");
        ended = true;
        endedWith = root;
    }
    IXmlObject *CreateXmlObject(const QString &) override { return new CountedXml; }

    bool known(ICmlObject *object) const
    {
        if (object == host)
            return true;
        for (const auto &made : objects)
            if (made.get() == object)
                return true;
        return false;
    }

    ICmlObject *host = nullptr;
    std::vector<std::unique_ptr<Object>> objects;
    bool ended = false;
    ICmlObject *endedWith = nullptr;
};

const QString &folder()
{
    static QTemporaryDir dir;
    static const QString path = dir.path() + QLatin1Char('/');
    return path;
}

void put(const QString &name, const QByteArray &bytes)
{
    QFile file(folder() + name);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    const QList<QByteArray> parts = bytes.split('\n');
    QByteArray files[4];
    int part = 0;
    for (const QByteArray &line : parts) {
        if (line == "--8<--" && part < 3) {
            ++part;
            continue;
        }
        files[part] += line + '\n';
    }
    put(QStringLiteral("resources.cml"), files[0]);
    put(QStringLiteral("d0.cml"), files[1]);
    put(QStringLiteral("d1.cml"), files[2]);
    put(QStringLiteral("window.cml"), files[3]);

    {
        Listener listener;
        Object host(nullptr);
        listener.host = &host;
        CCmlParser *parser = new CCmlParser(&listener);
        parser->SetBasePath(folder());
        parser->LoadResources(folder() + QStringLiteral("resources.cml"));
        const SkinRect rect { 10, 20, 110, 70 };
        ICmlObject *root = parser->Parse(
            folder() + QStringLiteral("window.cml"), &host, (size & 1) ? &rect : nullptr);
        KX_FUZZ_CHECK(
            listener.ended == (root != nullptr), "an end without a root or none with one");
        KX_FUZZ_CHECK(!root || listener.endedWith == root, "the end of another object");
        KX_FUZZ_CHECK(
            !root || (size & 1) || root == &host, "without a rectangle the host is the root");
        for (const auto &object : listener.objects)
            KX_FUZZ_CHECK(object->created <= 1, "a control made twice");
        parser->Release();
    }
    KX_FUZZ_CHECK(CountedXml::alive == 0, "a dictionary tree not released");
    return 0;
}
