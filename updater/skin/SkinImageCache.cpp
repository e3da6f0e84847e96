/*
 * Loads pictures from files and keeps them in one process-wide map, so that a second request for a
 * key gets the same object. Both load functions share one helper, which looks in the cache, reads
 * the file on a miss and stores the result. Releasing or detaching a picture first drops its map
 * entry, since what the map still holds is deleted when the cache is cleared.
 */
#include "updater/skin/SkinImageCache.h"

#include "platform/draw/CDrawImage.h"

#include <QCoreApplication>
#include <QThread>

#include <set>

namespace {

SkinImageCache *g_cache = nullptr;

bool onUiThread(const char *what)
{
    const QCoreApplication *app = QCoreApplication::instance();
    // Without an application object there is no UI thread to compare with, so the call is let
    // through.
    if (!app || QThread::currentThread() == app->thread())
        return true;
    qWarning("%s: skin pictures are used on the UI thread only", what);
    return false;
}

CDrawImage *load(const QString &path, bool useCache, const char *what)
{
    if (path.isEmpty() || !onUiThread(what))
        return nullptr;
    SkinImageCache *cache = useCache ? GetSkinImageCache() : nullptr;
    if (cache) {
        if (CDrawImage *cached = cache->Find(path))
            return cached;
    }
    Draw::Status status = Draw::Ok;
    CDrawImage *image = CDrawImage::FromFile(path, true, &status);
    if (!image)
        qWarning("%s: cannot load \"%s\" (status %d)", what, qPrintable(path), int(status));
    if (cache)
        cache->Store(path, image);
    return image;
}

} // namespace

QString SkinImageCache::KeyOf(const QString &path)
{
    const int at = path.indexOf(QLatin1String("/Skin"));
    if (at <= 0)
        return path;
    // Skips the five characters of "/Skin" and the separator: "C:/App/Skin/main/bg.png" has it at
    // 6, so the key starts at 12 and is "main/bg.png".
    return path.mid(at + 5 + 1);
}

CDrawImage *SkinImageCache::Find(const QString &path) const
{
    const auto found = m_images.find(KeyOf(path));
    return found == m_images.end() ? nullptr : found->second;
}

void SkinImageCache::Store(const QString &path, CDrawImage *image)
{
    CDrawImage *&entry = m_images[KeyOf(path)];
    // A null entry, or the same picture stored again, leaves nothing to keep for later deletion.
    if (entry && entry != image)
        m_replaced.push_back(entry);
    entry = image;
}

void SkinImageCache::Remove(CDrawImage *image)
{
    for (auto it = m_images.begin(); it != m_images.end(); ++it) {
        if (it->second == image) {
            m_images.erase(it);
            // The loop must end here, because the erased iterator can no longer be advanced.
            return;
        }
    }
}

void SkinImageCache::Clear()
{
    // A picture stored under two keys is deleted once.
    std::set<CDrawImage *> owned(m_replaced.begin(), m_replaced.end());
    for (auto &entry : m_images)
        owned.insert(entry.second);
    m_images.clear();
    m_replaced.clear();
    // Null entries of failed loads end up in the set too; deleting null does nothing.
    for (CDrawImage *image : owned)
        delete image;
}

SkinImageCache *GetSkinImageCache()
{
    if (!g_cache)
        g_cache = new SkinImageCache;
    return g_cache;
}

void ReleaseSkinImageCache()
{
    delete g_cache;
    g_cache = nullptr;
}

CDrawImage *LoadSkinImage(const QString &path, bool useCache)
{
    return load(path, useCache, "LoadSkinImage");
}

CDrawImage *LoadSkinImageFile(const QString &path, bool useCache)
{
    return load(path, useCache, "LoadSkinImageFile");
}

void ReleaseSkinImage(CDrawImage *&holder, bool owned)
{
    if (!holder || !owned)
        return;
    // Tests the pointer itself, since GetSkinImageCache would make a new cache just to remove
    // nothing from it.
    if (g_cache)
        g_cache->Remove(holder);
    delete holder;
    holder = nullptr;
}

void DetachSkinImage(CDrawImage *&holder, bool detach)
{
    if (!holder || !detach)
        return;
    if (g_cache)
        g_cache->Remove(holder);
    holder = nullptr;
}
