// The table of embedded resources. The build generates one from the resource
// script and registers it when the program starts; tests may register their
// own. FindResourceW and LoadStringW read the table registered last.
#pragma once

#include "platform/wintypes.h"

struct PLATFORM_RESOURCE
{
    const char* type; // upper-case type name, e.g. "GIF"
    WORD id;
    const BYTE* data;
    DWORD size;
};

struct PLATFORM_STRING
{
    WORD id;
    const char16_t* text; // zero-terminated
    DWORD length;         // characters, without the zero
};

struct PLATFORM_RESOURCE_TABLE
{
    const PLATFORM_RESOURCE* resources;
    DWORD resourceCount;
    const PLATFORM_STRING* strings;
    DWORD stringCount;
};

// Makes table the one FindResourceW and LoadStringW read (null: none). The
// table must outlive its use; registering does not copy it.
void PlatformRegisterResources(const PLATFORM_RESOURCE_TABLE* table);
const PLATFORM_RESOURCE_TABLE* PlatformRegisteredResources();
