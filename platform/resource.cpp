// Resources and strings from the table embedded at build time, and the
// module's file name.

#include <mutex>
#include <string>
#include <vector>
#include <unistd.h>

#include <cstring>

#include "platform/internal.h"
#include "platform/resourcetable.h"

using namespace platform_detail;

namespace
{

// Answers the Win32 resource calls from one table, whose address PlatformRegisterResources
// publishes through this atomic pointer; before that, lookups of resources and strings fail.
// FindResourceW chooses an entry by id, type and language and returns its address as the handle,
// which LoadResource and SizeofResource check against the table again. The language list has its
// own mutex, so it can be replaced while lookups run. GetModuleFileNameW does not use the table
// but reads the process's /proc/self/exe link.
std::atomic<const PLATFORM_RESOURCE_TABLE*> g_table{nullptr};

// The one module: every instance handle of the program names it.
char g_moduleTag;

// Upper-case ASCII form of a type name given as a string or an integer id.
bool TypeName(LPCWSTR type, std::string* out)
{
    // An integer id is carried in the pointer value itself, so it must be told apart before
    // anything is read through type.
    if (IS_INTRESOURCE(type))
    {
        // The standard numeric types the program could name.
        switch ((uintptr_t)type)
        {
        case 3:
            *out = "ICON";
            return true;
        case 10:
            *out = "RCDATA";
            return true;
        // Other ids take the form of "#" and the decimal number: 16 gives "#16".
        default:
            *out = "#" + std::to_string((uintptr_t)type);
            return true;
        }
    }
    out->clear();
    for (const WCHAR* p = type; *p; ++p)
    {
        if (*p >= 0x80 || out->size() > 64)
            return false;
        char c = (char)*p;
        // FindResourceW compares types exactly, so a type in the table is found only if its
        // letters are in upper case.
        out->push_back(c >= 'a' && c <= 'z' ? (char)(c - 32) : c);
    }
    return true;
}

} // namespace

void PlatformRegisterResources(const PLATFORM_RESOURCE_TABLE* table)
{
    // Only the pointer is kept, so the table must stay alive while it is registered and its data
    // is in use. Handles from a table registered before are refused afterwards.
    g_table.store(table);
}

const PLATFORM_RESOURCE_TABLE* PlatformRegisteredResources()
{
    return g_table.load();
}

HMODULE GetModuleHandleW(LPCWSTR moduleName)
{
    if (moduleName)
    {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    // The tag's address serves only as a handle that is not null; the functions here ignore their
    // module argument.
    return (HMODULE)&g_moduleTag;
}

namespace
{
std::mutex g_languageLock;
std::vector<std::string> g_languages; // preferred first
} // namespace

void PlatformSetResourceLanguages(const char* languages)
{
    std::vector<std::string> list;
    std::string text = languages ? languages : "";
    size_t start = 0;
    // "de_DE.UTF-8:en" gives de_DE, de, en. A null or empty string still makes one pass, whose
    // empty code is dropped, and so clears the list.
    while (start <= text.size())
    {
        size_t end = text.find(':', start);
        if (end == std::string::npos)
            end = text.size();
        std::string code = text.substr(start, end - start);
        // "de_DE.UTF-8@euro" is "de_DE", then "de"
        code = code.substr(0, code.find_first_of(".@"));
        if (!code.empty())
        {
            list.push_back(code);
            const size_t territory = code.find('_');
            if (territory != std::string::npos)
                list.push_back(code.substr(0, territory));
        }
        start = end + 1;
    }
    // Locked only now that the list is complete, so lookups wait for no more than the copy.
    std::lock_guard<std::mutex> hold(g_languageLock);
    g_languages = list;
}

HRSRC FindResourceW(HMODULE, LPCWSTR name, LPCWSTR type)
{
    const PLATFORM_RESOURCE_TABLE* table = g_table.load();
    std::string wanted;
    if (!table || !name || !type || !IS_INTRESOURCE(name) || !TypeName(type, &wanted))
    {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    const WORD id = (WORD)(uintptr_t)name;
    const PLATFORM_RESOURCE* neutral = nullptr;
    const PLATFORM_RESOURCE* best = nullptr;
    size_t bestRank = SIZE_MAX;
    {
        std::lock_guard<std::mutex> hold(g_languageLock);
        for (DWORD i = 0; i < table->resourceCount; ++i)
        {
            const PLATFORM_RESOURCE& entry = table->resources[i];
            if (entry.id != id || wanted != entry.type)
                continue;
            if (!entry.language)
            {
                if (!neutral)
                    neutral = &entry;
                continue;
            }
            // Only ranks better than the best so far are tried. With de_DE, de, en, an "en" entry
            // at rank 2 gives way to a later "de" at rank 1, but not the other way round. Of equal
            // entries the first one stays.
            for (size_t rank = 0; rank < g_languages.size() && rank < bestRank; ++rank)
                if (g_languages[rank] == entry.language)
                {
                    best = &entry;
                    bestRank = rank;
                }
        }
    }
    // The neutral entry is used only when no listed language matched; entries in other languages
    // are passed over.
    if (best || neutral)
        return (HRSRC)(best ? best : neutral);
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
}

namespace
{

const PLATFORM_RESOURCE* Entry(HRSRC resource)
{
    // Only handles that point into the registered table are taken.
    const PLATFORM_RESOURCE_TABLE* table = g_table.load();
    if (!table || !resource)
        return nullptr;
    const auto* entry = reinterpret_cast<const PLATFORM_RESOURCE*>(resource);
    const PLATFORM_RESOURCE* first = table->resources;
    // Each entry's address is compared, so a pointer into the middle of one is refused too, and
    // the handle is not read through before it matches.
    for (DWORD i = 0; i < table->resourceCount; ++i)
        if (first + i == entry)
            return entry;
    return nullptr;
}

} // namespace

HGLOBAL LoadResource(HMODULE, HRSRC resource)
{
    const PLATFORM_RESOURCE* entry = Entry(resource);
    if (!entry)
    {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return nullptr;
    }
    // An empty resource still loads: a pointer that is not null.
    static const BYTE kEmpty[1] = {0};
    return (HGLOBAL)(entry->size ? entry->data : kEmpty);
}

DWORD SizeofResource(HMODULE, HRSRC resource)
{
    // 0 means an empty resource as well as a refused handle, and no last error is set to tell them
    // apart.
    const PLATFORM_RESOURCE* entry = Entry(resource);
    return entry ? entry->size : 0;
}

// The handle from LoadResource already is the address of the data.
LPVOID LockResource(HGLOBAL data)
{
    return data;
}

int LoadStringW(HINSTANCE, UINT id, LPWSTR buffer, int bufferMax)
{
    const PLATFORM_RESOURCE_TABLE* table = g_table.load();
    if (!buffer || bufferMax < 0)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const PLATFORM_STRING* found = nullptr;
    for (DWORD i = 0; table && i < table->stringCount; ++i)
    {
        if (table->strings[i].id == id)
        {
            found = &table->strings[i];
            break;
        }
    }
    if (!found)
    {
        if (bufferMax > 0)
            buffer[0] = 0;
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return 0;
    }
    // With a size of 0, buffer is not room for text but receives a pointer to the table's own
    // string; the caller takes its length from the result.
    if (bufferMax == 0)
    {
        *reinterpret_cast<const WCHAR**>(buffer) = found->text;
        return (int)found->length;
    }
    // One place is kept for the null: a length of 8 with bufferMax 5 copies 4 characters, and
    // bufferMax 1 gives an empty string.
    const int count = (int)found->length < bufferMax - 1 ? (int)found->length : bufferMax - 1;
    std::memcpy(buffer, found->text, (size_t)count * sizeof(WCHAR));
    buffer[count] = 0;
    return count;
}

DWORD GetModuleFileNameW(HMODULE, LPWSTR fileName, DWORD size)
{
    if (!fileName || size == 0)
    {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    char path[4096];
    // readlink adds no terminator, so the string below is built from the returned length.
    ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0)
    {
        fileName[0] = 0;
        SetLastError(ERROR_FILE_NOT_FOUND);
        return 0;
    }
    std::u16string wide = FromUtf8(std::string(path, (size_t)length));
    // Equal sizes do not fit either, as the null needs a place. A path of 10 characters with size
    // 10 is cut to 9 and returns 10; success returns at most size - 1, so the caller can tell the
    // two apart.
    if (wide.size() >= size)
    {
        std::memcpy(fileName, wide.data(), (size_t)(size - 1) * sizeof(WCHAR));
        fileName[size - 1] = 0;
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return size;
    }
    std::memcpy(fileName, wide.data(), wide.size() * sizeof(WCHAR));
    fileName[wide.size()] = 0;
    return (DWORD)wide.size();
}
