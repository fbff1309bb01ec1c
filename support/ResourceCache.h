// CResourceCache: an ordered list of owned objects keyed by resource id, the
// store behind the picture, font and sound caches.
#pragma once

#include "support/GrowArray.h"

// An ordered list of {resource id, owned object} entries. Entries are appended
// at the end, looked up from the front (first match wins) and removed keeping
// the order of the rest. The cache deletes its objects through the function it
// was built with.
class CResourceCache
{
  public:
    typedef void (*DestroyFn)(void* object);

    explicit CResourceCache(DestroyFn destroy);
    ~CResourceCache();
    CResourceCache(const CResourceCache&) = delete;
    CResourceCache& operator=(const CResourceCache&) = delete;

    // The object cached under the id, or null.
    void* Find(int id) const;
    // Appends {id, object}; the cache owns the object from now on.
    bool Add(int id, void* object);
    // Deletes the first entry with that id and its object; false if none.
    bool Release(int id);
    // Deletes every entry and object, from the last entry to the first.
    void ReleaseAll();
    int Count() const;

  private:
    struct Entry
    {
        int id;
        void* object;
    };
    int IndexOf(int id) const;

    DestroyFn m_destroy;
    CGrowArray<Entry*> m_entries;
};
