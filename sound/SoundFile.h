// Reading sound files whole: the file loaders of modules and samples.
#pragma once

#include "platform/wintypes.h"

// Reads the file at the (zero-terminated, UTF-16) path into memory from
// malloc; the caller frees it. False when the file cannot be opened or read,
// when it is empty or when the memory cannot be had.
bool ReadWholeFile(LPCWSTR path, BYTE** bytes, DWORD* size);
// The same for a name resolved with GetProgramPath.
bool ReadProgramFile(LPCWSTR name, BYTE** bytes, DWORD* size);
// The bytes of the resource of that type and id of the instance; they stay
// in the resource. False when it cannot be found or loaded.
bool FindSoundResource(HINSTANCE instance, int id, LPCWSTR type, const BYTE** bytes, DWORD* size);
