// Reading sound files whole: the file loaders of modules and samples.
#pragma once

#include "platform/wintypes.h"

// Reads the file at the (zero-terminated, UTF-16) path into memory from
// malloc; the caller frees it. False when the file cannot be opened or read,
// when it is empty or when the memory cannot be had.
bool ReadWholeFile(LPCWSTR path, BYTE** bytes, DWORD* size);
