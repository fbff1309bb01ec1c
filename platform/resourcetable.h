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
    // The language the entry is drawn for ("de", "pt_BR"), or null for every
    // language: a picture with words in it may have one entry per language.
    const char* language;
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

// The languages whose entries FindResourceW prefers, first first: a list like
// LANGUAGE's ("pt_BR:pt"); "pt_BR" also takes an entry for "pt". An id
// without an entry of these languages gives its entry for every language.
// Set before the screens load their pictures (the game thread's start).
void PlatformSetResourceLanguages(const char* languages);
