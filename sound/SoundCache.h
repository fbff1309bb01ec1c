// The sound cache: every sample and module of the program, obtained by
// resource id. The cache owns them until ReleaseSound or ReleaseAllSounds.
// Ids are unique across samples and modules.
#pragma once

#include "platform/wintypes.h"
#include "sound/Module.h"
#include "sound/Sample.h"

// The cached sample of the id, or the sample loaded from resource WAVE id;
// null when it cannot be loaded (or when the id holds a module).
CSample* GetSample(int id);
// The same, loading the WAVE file name on the first request.
CSample* GetSampleFromFile(LPCWSTR name, int id);
// The cached module of the id, or the module loaded from resource PTMOD id.
CModule* GetModule(int id);
CModule* GetModuleFromFile(LPCWSTR name, int id);
// Destroys the cached object of the id; an id not in the cache is ignored.
void ReleaseSound(int id);
// Destroys every cached object, the last first.
void ReleaseAllSounds();
