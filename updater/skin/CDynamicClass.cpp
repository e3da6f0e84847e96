/*
 * Keeps a process-wide table from class names to creator functions, so that an object can be made
 * from a name found in markup. Static initialisers fill it through Register, CreateHandler looks a
 * name up, makes the object and accepts it only if it is a handler, and ReleaseClassMap empties
 * the table.
 */
#include "updater/skin/CDynamicClass.h"

#include "updater/skin/IHandler.h"

namespace {

// Made on first use, so registrations from static initialisers of any file find it.
CDynamicClass::ClassMap *g_classMap = nullptr;

} // namespace

CDynamicClass::ClassMap &CDynamicClass::GetClassMap()
{
    if (!g_classMap)
        g_classMap = new ClassMap;
    return *g_classMap;
}

CDynamicClass *CDynamicClass::Register(const QString &name, Creator creator)
{
    // For a taken name the earlier record is returned and the new creator is dropped.
    ClassMap &map = GetClassMap();
    const auto found = map.find(name);
    if (found != map.end())
        return found->second;
    auto *record = new CDynamicClass(name, creator);
    map.emplace(name, record);
    return record;
}

CDynamicClass *CDynamicClass::FindClass(const QString &name)
{
    const ClassMap &map = GetClassMap();
    const auto found = map.find(name);
    return found == map.end() ? nullptr : found->second;
}

void CDynamicClass::ReleaseClassMap()
{
    ClassMap &map = GetClassMap();
    // Pointers handed out by Register and FindClass are invalid after this.
    for (auto &entry : map)
        delete entry.second;
    map.clear();
    delete g_classMap;
    g_classMap = nullptr;
}

IHandler *CreateHandler(const QString &className)
{
    const CDynamicClass *record = CDynamicClass::FindClass(className);
    if (!record)
        return nullptr;
    CDynamicObject *object = record->CreateObject();
    if (!object)
        return nullptr;
    // The registry only knows the common base, so the cast decides at run time; an object that is
    // not a handler is deleted here and the caller gets null.
    auto *handler = dynamic_cast<IHandler *>(object);
    if (!handler) {
        qWarning("class \"%s\" is not a handler", qPrintable(className));
        delete object;
    }
    return handler;
}
