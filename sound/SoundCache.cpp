#include "sound/SoundCache.h"

#include "support/ResourceCache.h"

namespace
{
void DestroySound(void* object)
{
    delete static_cast<CSoundResource*>(object);
}

// Built on first use and emptied by ReleaseAllSounds: its destructor at exit
// then finds nothing left.
CResourceCache& Sounds()
{
    static CResourceCache cache(DestroySound);
    return cache;
}

// The sound of the kind asked for, cached under the id or loaded by load and
// cached. Ids are unique across samples and modules: a module's id asked for
// as a sample (or the other way round) gives null, never an object of the
// other kind. A sound that does not load (or cannot be kept) is destroyed.
template <typename T, typename Load>
T* Get(int id, Load load)
{
    if (void* cached = Sounds().Find(id))
        return dynamic_cast<T*>(static_cast<CSoundResource*>(cached));
    T* object = new T;
    if (!load(*object) || !Sounds().Add(id, static_cast<CSoundResource*>(object)))
    {
        delete object;
        return nullptr;
    }
    return object;
}
} // namespace

CSample* GetSample(int id)
{
    return Get<CSample>(id, [id](CSample& sample) { return sample.LoadFromResource(id); });
}

CSample* GetSampleFromFile(LPCWSTR name, int id)
{
    return Get<CSample>(id, [name](CSample& sample) { return sample.LoadFromFile(name); });
}

CModule* GetModule(int id)
{
    return Get<CModule>(id, [id](CModule& module) { return module.LoadFromResource(id); });
}

CModule* GetModuleFromFile(LPCWSTR name, int id)
{
    return Get<CModule>(id, [name](CModule& module) { return module.LoadFromFile(name); });
}

void ReleaseSound(int id)
{
    Sounds().Release(id);
}

void ReleaseAllSounds()
{
    Sounds().ReleaseAll();
}
