/*
 * Keeps owned objects in the order they were added and finds them by a linear search; Add accepts
 * an id already present, and the newer object stays hidden until the older one is released.
 */
#include "support/ResourceCache.h"

CResourceCache::CResourceCache(DestroyFn destroy) : m_destroy(destroy) {}

CResourceCache::~CResourceCache() { ReleaseAll(); }

int CResourceCache::IndexOf(int id) const
{
    for (int i = 0; i < m_entries.Count(); ++i)
        if (m_entries[i]->id == id)
            return i;
    return -1;
}

void* CResourceCache::Find(int id) const
{
    int i = IndexOf(id);
    return i < 0 ? nullptr : m_entries[i]->object;
}

bool CResourceCache::Add(int id, void* object)
{
    Entry* entry = new Entry{id, object};
    if (!m_entries.Add(entry))
    {
        // Only the entry is freed here; the object is not destroyed and remains the caller's.
        delete entry;
        return false;
    }
    return true;
}

bool CResourceCache::Release(int id)
{
    int i = IndexOf(id);
    if (i < 0)
        return false;
    Entry* entry = m_entries[i];
    // Unlisted before the destroy function runs, so the list never holds a destroyed object.
    m_entries.RemoveAt(i);
    m_destroy(entry->object);
    delete entry;
    return true;
}

void CResourceCache::ReleaseAll()
{
    for (int i = m_entries.Count() - 1; i >= 0; --i)
    {
        Entry* entry = m_entries[i];
        m_entries.RemoveAt(i);
        m_destroy(entry->object);
        delete entry;
    }
}

int CResourceCache::Count() const { return m_entries.Count(); }
