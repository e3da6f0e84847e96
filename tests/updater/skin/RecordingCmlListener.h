/*
 * Stands in for the real element factory behind a parser and writes down what it is asked to do.
 * The listener makes one object per accepted element, keeps it, and passes attributes and control
 * creation on to it; both write to the listener's one log, so the order across them is kept.
 * Results are read afterwards from the log or from the objects.
 */
#pragma once

// A parser listener that records every call as a line of text and keeps the markup objects it
// made, with the attributes each ended with.
#include "updater/skin/CXmlObject.h"
#include "updater/skin/ICmlObject.h"
#include "updater/skin/ICmlParser.h"

#include <QStringList>

#include <map>
#include <memory>
#include <set>
#include <vector>

class RecordingCmlObject final : public ICmlObject
{
public:
    RecordingCmlObject(const QString &name, ICmlObject *parent, QStringList *log)
        : m_name(name)
        , m_parent(parent)
        , m_log(log)
    {
    }
    ~RecordingCmlObject() = default;

    int SetAttribute(const QString &name, const QString &value) override
    {
        // A repeated name overwrites the earlier value, so the map holds the last one; the log has
        // both when they came through the listener.
        attributes[name] = value;
        return 1;
    }
    int Create() override
    {
        m_log->append(QStringLiteral("create ") + m_name);
        return 1;
    }
    void OnLoaded() override { }
    QString GetTypeName() override { return m_name; }
    void SetId(int) override { }
    void SetParent(ICmlObject *parent) override { m_parent = parent; }
    IxSkinObject *GetSkinObject() override { return nullptr; }
    ICmlObject *GetParent() override { return m_parent; }
    QSize GetSize() override { return QSize(); }
    // Does nothing because the listener's vector owns the object, which must stay readable after a
    // release.
    void Release() override { }
    void CreateSkinControl() override { }

    QString name() const { return m_name; }
    std::map<QString, QString> attributes;

private:
    QString m_name;
    ICmlObject *m_parent;
    // Points into the listener, whose log is declared before its objects and so is destroyed after
    // them.
    QStringList *m_log;
};

class RecordingCmlListener final : public ICmlParserListener
{
public:
    ~RecordingCmlListener()
    {
        for (IXmlObject *tree : m_loose)
            tree->Release();
    }

    ICmlObject *CreateElement(const QString &name, ICmlObject *parent) override
    {
        // Logged before the name is checked, so a refused element leaves a line too. Both values
        // go into one arg call, so a "%1" inside a name isn't taken for a placeholder.
        log.append(QStringLiteral("element %1 in %2").arg(name, nameOf(parent)));
        if (unknown.count(name))
            return nullptr;
        objects.push_back(std::make_unique<RecordingCmlObject>(name, parent, &log));
        return objects.back().get();
    }
    int SetAttribute(ICmlObject *object, const QString &name, const QString &value) override
    {
        log.append(QStringLiteral("set %1 %2=%3").arg(nameOf(object), name, value));
        return object ? object->SetAttribute(name, value) : 0;
    }
    int CreateControl(ICmlObject *object) override
    {
        // An accepted object adds its own "create" line right after this one; a null object leaves
        // just "control -" and answers 0.
        log.append(QStringLiteral("control ") + nameOf(object));
        return object ? object->Create() : 0;
    }
    void EndParse(ICmlObject *root) override { log.append(QStringLiteral("end ") + nameOf(root)); }
    IXmlObject *CreateXmlObject(const QString &) override
    {
        ++xmlObjects;
        // The leading :: is needed, as the member of the same name hides the global function.
        return ::CreateXmlObject();
    }

    // The object made for the element name (the first of that name), or null.
    RecordingCmlObject *find(const QString &name) const
    {
        for (const auto &object : objects)
            if (object->name() == name)
                return object.get();
        return nullptr;
    }
    // The calls that set attributes, in order, of the element name.
    QStringList setsOf(const QString &name) const
    {
        QStringList sets;
        // The blank at the end keeps "Button" from matching lines of "Button2". A line "set Button
        // Width=5" yields "Width=5"; elements sharing a name are merged.
        const QString prefix = QStringLiteral("set ") + name + QLatin1Char(' ');
        for (const QString &line : log)
            if (line.startsWith(prefix))
                sets.append(line.mid(prefix.size()));
        return sets;
    }

    static QString nameOf(ICmlObject *object)
    {
        return object ? object->GetTypeName() : QStringLiteral("-");
    }

    QStringList log;
    std::vector<std::unique_ptr<RecordingCmlObject>> objects;
    // Element names that CreateElement refuses with null; fill it before the parse.
    std::set<QString> unknown;
    int xmlObjects = 0;

private:
    std::vector<IXmlObject *> m_loose;
};
