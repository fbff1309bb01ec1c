#include "sound/SoundCache.h"

#include "support/GrowArray.h"

namespace
{
struct SoundEntry
{
    int id;
    CSoundResource* object;
};

CGrowArray<SoundEntry*> g_sounds;

CSoundResource* FindSound(int id)
{
    for (int i = 0; i < g_sounds.Count(); ++i)
        if (g_sounds[i]->id == id)
            return g_sounds[i]->object;
    return nullptr;
}

// Keeps a freshly loaded object under the id, or destroys it when it did not
// load (or cannot be kept).
template <typename T>
T* Keep(int id, T* object, bool loaded)
{
    SoundEntry* entry = loaded ? new SoundEntry{id, object} : nullptr;
    if (!entry || !g_sounds.Add(entry))
    {
        delete entry;
        delete object;
        return nullptr;
    }
    return object;
}

// The cached object of the id when it is of the kind asked for. Ids are
// unique across samples and modules: a module's id asked for as a sample (or
// the other way round) gives null, never an object of the other kind.
template <typename T>
bool Lookup(int id, T** found)
{
    CSoundResource* object = FindSound(id);
    if (!object)
        return false;
    *found = dynamic_cast<T*>(object);
    return true;
}
} // namespace

CSample* GetSample(int id)
{
    CSample* sample = nullptr;
    if (Lookup(id, &sample))
        return sample;
    sample = new CSample;
    return Keep(id, sample, sample->LoadFromResource(id));
}

CSample* GetSampleFromFile(LPCWSTR name, int id)
{
    CSample* sample = nullptr;
    if (Lookup(id, &sample))
        return sample;
    sample = new CSample;
    return Keep(id, sample, sample->LoadFromFile(name));
}

CModule* GetModule(int id)
{
    CModule* module = nullptr;
    if (Lookup(id, &module))
        return module;
    module = new CModule;
    return Keep(id, module, module->LoadFromResource(id));
}

CModule* GetModuleFromFile(LPCWSTR name, int id)
{
    CModule* module = nullptr;
    if (Lookup(id, &module))
        return module;
    module = new CModule;
    return Keep(id, module, module->LoadFromFile(name));
}

void ReleaseSound(int id)
{
    for (int i = 0; i < g_sounds.Count(); ++i)
        if (g_sounds[i]->id == id)
        {
            SoundEntry* entry = g_sounds[i];
            g_sounds.RemoveAt(i);
            delete entry->object;
            delete entry;
            return;
        }
}

void ReleaseAllSounds()
{
    while (g_sounds.Count() > 0)
    {
        int last = g_sounds.Count() - 1;
        SoundEntry* entry = g_sounds[last];
        g_sounds.RemoveAt(last);
        delete entry->object;
        delete entry;
    }
}
