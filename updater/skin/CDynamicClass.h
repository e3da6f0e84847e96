#pragma once

#include <QString>

#include <map>
#include <new>

class IHandler;

// The base of every class the registry can make: the registry hands out pointers to it and
// never deletes them.
class CDynamicObject
{
public:
    virtual ~CDynamicObject() = default;
};

// One registered class: its name and the function that makes an object of it. Classes register
// while static objects are initialised (KX_REGISTER_DYNAMIC_CLASS); the first registration of a
// name wins. UI thread and static initialisers only.
class CDynamicClass
{
public:
    // Makes one object; null when it could not be allocated.
    using Creator = CDynamicObject *(*)();
    // Keys compare as exact sequences of UTF-16 code units.
    using ClassMap = std::map<QString, CDynamicClass *>;

    CDynamicClass(const QString &name, Creator creator)
        : m_name(name)
        , m_creator(creator)
    {
    }
    virtual ~CDynamicClass() = default;
    CDynamicClass(const CDynamicClass &) = delete;
    CDynamicClass &operator=(const CDynamicClass &) = delete;

    // The process's map, made empty on first use.
    static ClassMap &GetClassMap();
    // Registers creator under name unless the name is taken; the record stored under the name.
    static CDynamicClass *Register(const QString &name, Creator creator);
    template <class T> static CDynamicClass *Register(const QString &name)
    {
        return Register(name, [] { return static_cast<CDynamicObject *>(new (std::nothrow) T); });
    }
    // The record of exactly that name; null when there is none. Never adds one.
    static CDynamicClass *FindClass(const QString &name);
    // Deletes every record and the map itself (at exit); a later use starts a new empty map.
    static void ReleaseClassMap();

    QString GetName() const { return m_name; }
    // A new object of the class, or null.
    CDynamicObject *CreateObject() const { return m_creator(); }

private:
    QString m_name;
    Creator m_creator;
};

// The handler of a registered class name; null for a name not registered, when the object
// cannot be made, or when the class is not a handler.
IHandler *CreateHandler(const QString &className);

// Registers a class under a name while static objects are initialised. A program that keeps its
// registering classes in a static library links it whole (kx_link_whole_archive), or the
// linker drops the members nobody refers to, and their registrations with them.
#define KX_REGISTER_DYNAMIC_CLASS(Class, name)                                                     \
    namespace {                                                                                    \
    CDynamicClass *const kx_registered_##Class = CDynamicClass::Register<Class>(name);             \
    }
