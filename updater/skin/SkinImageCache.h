#pragma once

#include <QString>

#include <map>
#include <vector>

class CDrawImage;

// The process's skin pictures by key: the part of a path after its first "/Skin" and one
// separator (the whole path when "/Skin" is missing or starts it), so that two installations
// share the pictures below their skin folders. The cache owns every picture in it; a null entry
// stands for a load that failed and is tried again. UI thread only.
class SkinImageCache
{
public:
    SkinImageCache() = default;
    ~SkinImageCache() { Clear(); }
    SkinImageCache(const SkinImageCache &) = delete;
    SkinImageCache &operator=(const SkinImageCache &) = delete;

    static QString KeyOf(const QString &path);

    // The picture stored for the path's key, or null.
    CDrawImage *Find(const QString &path) const;
    // Adds or overwrites the entry of the path's key. A picture it replaces stays alive until
    // Clear, since the controls that took it may still draw it.
    void Store(const QString &path, CDrawImage *image);
    // Drops the first entry holding the picture (which is not deleted).
    void Remove(CDrawImage *image);
    // Deletes every picture and empties the cache.
    void Clear();
    size_t Count() const { return m_images.size(); }

private:
    std::map<QString, CDrawImage *> m_images;
    std::vector<CDrawImage *> m_replaced;
};

// The cache, made on first use.
SkinImageCache *GetSkinImageCache();
// Clears and deletes the cache (at exit); a later use makes a new one.
void ReleaseSkinImageCache();

// A skin picture; with useCache the cached one for the path's key, or the file loaded and
// stored under it. Null for an empty path or a file that does not load. A picture loaded
// without useCache belongs to the caller.
CDrawImage *LoadSkinImage(const QString &path, bool useCache);
// The same, for pictures drawn frame by frame (animated GIFs).
CDrawImage *LoadSkinImageFile(const QString &path, bool useCache);
// With owned, removes the holder's picture from the cache, deletes it and clears the holder;
// without, changes nothing (the cache keeps the picture).
void ReleaseSkinImage(CDrawImage *&holder, bool owned);
// With detach, removes the holder's picture from the cache without deleting it and clears the
// holder: the caller owns the picture now.
void DetachSkinImage(CDrawImage *&holder, bool detach);
