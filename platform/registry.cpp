// The registry: HKEY_CURRENT_USER in memory, loaded from one text file on
// first use and saved atomically when a key is closed or flushed after a
// change. Where the file lives: $ORBISK_REGISTRY_FILE, else
// $XDG_CONFIG_HOME/orbisk/registry.reg, else ~/.config/orbisk/registry.reg.

#include <errno.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <unordered_set>

#include "platform/internal.h"
#include "platform/registry_file.h"
#include "platform/testcontrol.h"

using namespace platform_detail;

namespace
{

struct OpenKey
{
    std::shared_ptr<RegNode> node;
};

struct Registry
{
    std::mutex mutex;
    bool loaded = false;
    std::string path;
    std::shared_ptr<RegNode> root = std::make_shared<RegNode>();
    std::unordered_set<OpenKey*> open;
    bool dirty = false;
    // When the file on disk could be neither read nor moved aside, it is never
    // written over.
    bool fileProtected = false;
    bool saveErrorReported = false;
};

Registry& GetRegistry()
{
    static Registry* registry = new Registry;
    return *registry;
}

std::string DefaultPath()
{
    if (const char* path = std::getenv("ORBISK_REGISTRY_FILE"); path && *path)
        return path;
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config == '/')
        return std::string(config) + "/orbisk/registry.reg";
    const char* home = std::getenv("HOME");
    if (!home || !*home)
    {
        struct passwd* entry = getpwuid(getuid());
        home = entry ? entry->pw_dir : "/tmp";
    }
    return std::string(home) + "/.config/orbisk/registry.reg";
}

std::string FolderOf(const std::string& path)
{
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Reads the whole file. 1: read; 0: no such file; -1: could not be read.
int ReadFile(const std::string& path, std::string* text)
{
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT || errno == ENOTDIR ? 0 : -1;
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || (size_t)info.st_size > kMaxFileSize)
    {
        close(fd);
        return -1;
    }
    text->clear();
    char buffer[65536];
    for (;;)
    {
        ssize_t got = read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
        {
            close(fd);
            return -1;
        }
        if (got == 0)
            break;
        if (text->size() + (size_t)got > kMaxFileSize)
        {
            close(fd);
            return -1;
        }
        text->append(buffer, (size_t)got);
    }
    close(fd);
    return 1;
}

// Moves an unreadable file aside as <file>.bad-<timestamp>.
void KeepBadFile(Registry& registry, const std::string& why)
{
    char stamp[32];
    time_t now = time(nullptr);
    struct tm utc;
    gmtime_r(&now, &utc);
    strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &utc);
    std::string target = registry.path + ".bad-" + stamp;
    for (int n = 1; access(target.c_str(), F_OK) == 0 && n < 1000; ++n)
        target = registry.path + ".bad-" + stamp + "-" + std::to_string(n);
    if (rename(registry.path.c_str(), target.c_str()) == 0)
    {
        std::fprintf(stderr, "orbisk: registry file %s could not be read (%s); kept as %s, starting empty\n",
                     registry.path.c_str(), why.c_str(), target.c_str());
        return;
    }
    registry.fileProtected = true;
    std::fprintf(stderr,
                 "orbisk: registry file %s could not be read (%s) nor moved aside; starting empty and "
                 "leaving it untouched\n",
                 registry.path.c_str(), why.c_str());
}

void LoadLocked(Registry& registry)
{
    registry.loaded = true;
    registry.dirty = false;
    registry.fileProtected = false;
    registry.saveErrorReported = false;
    registry.root = std::make_shared<RegNode>();
    if (registry.path.empty())
        registry.path = DefaultPath();
    std::string text;
    int read = ReadFile(registry.path, &text);
    if (read == 0)
        return;
    std::string why = "unreadable";
    if (read == 1 && ParseRegistryText(text, registry.root.get(), &why))
        return;
    registry.root = std::make_shared<RegNode>();
    KeepBadFile(registry, why);
}

Registry& Loaded(std::unique_lock<std::mutex>& lock)
{
    Registry& registry = GetRegistry();
    lock = std::unique_lock<std::mutex>(registry.mutex);
    if (!registry.loaded)
        LoadLocked(registry);
    return registry;
}

bool WriteAll(int fd, const std::string& text)
{
    size_t done = 0;
    while (done < text.size())
    {
        ssize_t wrote = write(fd, text.data() + done, text.size() - done);
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            return false;
        done += (size_t)wrote;
    }
    return true;
}

void MakeFolders(const std::string& folder)
{
    // Each missing level is created private to the user.
    for (size_t slash = folder.find('/', 1); ; slash = folder.find('/', slash + 1))
    {
        std::string part = folder.substr(0, slash);
        mkdir(part.c_str(), 0700);
        if (slash == std::string::npos)
            break;
    }
}

// Writes the tree to a temporary file beside the registry file, forces it to
// disk and renames it over the file, then forces the folder. A crash at any
// moment leaves either the old or the new file.
LONG SaveLocked(Registry& registry)
{
    if (!registry.dirty)
        return ERROR_SUCCESS;
    const char* failed = nullptr;
    int error = 0;
    if (registry.fileProtected)
    {
        failed = "the unreadable file there is kept";
    }
    else
    {
        const std::string folder = FolderOf(registry.path);
        MakeFolders(folder);
        const std::string temporary = registry.path + ".tmp";
        const std::string text = WriteRegistryText(*registry.root);
        int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0)
        {
            failed = "cannot create the temporary file";
            error = errno;
        }
        else
        {
            bool ok = WriteAll(fd, text) && fsync(fd) == 0;
            error = errno;
            ok = close(fd) == 0 && ok;
            if (!ok)
                failed = "cannot write the temporary file";
            else if (rename(temporary.c_str(), registry.path.c_str()) != 0)
            {
                failed = "cannot replace the file";
                error = errno;
            }
            if (failed)
                unlink(temporary.c_str());
            else
            {
                int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
                if (dir >= 0)
                {
                    fsync(dir);
                    close(dir);
                }
            }
        }
    }
    if (failed)
    {
        if (!registry.saveErrorReported)
            std::fprintf(stderr, "orbisk: registry not saved to %s: %s%s%s\n", registry.path.c_str(), failed,
                         error ? ": " : "", error ? std::strerror(error) : "");
        registry.saveErrorReported = true;
        return ERROR_CANTWRITE;
    }
    registry.dirty = false;
    registry.saveErrorReported = false;
    return ERROR_SUCCESS;
}

bool IsRoot(HKEY key)
{
    return key == HKEY_CURRENT_USER;
}

// The node a handle names; null with the status in *status when it names none.
RegNode* NodeOf(Registry& registry, HKEY key, LONG* status)
{
    if (IsRoot(key))
        return registry.root.get();
    auto* handle = reinterpret_cast<OpenKey*>(key);
    if (!key || !registry.open.count(handle))
    {
        *status = ERROR_INVALID_HANDLE;
        return nullptr;
    }
    return handle->node.get();
}

size_t Depth(const RegNode* node)
{
    size_t depth = 0;
    for (; node->parent; node = node->parent)
        ++depth;
    return depth;
}

// Copies a name of at most limit characters; false, copying nothing, when it
// is longer (a caller's runaway string is never copied whole).
bool Bounded(LPCWSTR text, size_t limit, std::u16string* out)
{
    out->clear();
    if (!text)
        return true;
    size_t length = 0;
    while (text[length])
        if (++length > limit)
            return false;
    out->assign(text, length);
    return true;
}

// Splits a subkey path into names. Empty: the key itself.
bool SplitPath(LPCWSTR subKey, std::vector<std::u16string>* parts)
{
    parts->clear();
    std::u16string path;
    if (!Bounded(subKey, kMaxDepth * (kMaxKeyName + 1), &path))
        return false;
    if (!path.empty() && path.back() == u'\\')
        path.pop_back();
    if (path.empty())
        return true;
    size_t start = 0;
    for (;;)
    {
        size_t slash = path.find(u'\\', start);
        std::u16string part = path.substr(start, slash == std::u16string::npos ? std::u16string::npos : slash - start);
        if (!ValidKeyName(part))
            return false;
        parts->push_back(std::move(part));
        if (slash == std::u16string::npos)
            return true;
        start = slash + 1;
    }
}

HKEY NewHandle(Registry& registry, RegNode* node)
{
    // A handle shares the node, so it stays valid while the tree is reloaded.
    std::shared_ptr<RegNode> shared;
    if (node == registry.root.get())
        shared = registry.root;
    else
    {
        for (auto& child : node->parent->subkeys)
            if (child.get() == node)
                shared = child;
    }
    auto* handle = new OpenKey{shared};
    registry.open.insert(handle);
    return reinterpret_cast<HKEY>(handle);
}

LONG CopyOut(const std::vector<BYTE>& data, LPBYTE out, LPDWORD size)
{
    if (!size)
        return out ? ERROR_INVALID_PARAMETER : ERROR_SUCCESS;
    if (out)
    {
        if (*size < data.size())
        {
            *size = (DWORD)data.size();
            return ERROR_MORE_DATA;
        }
        if (!data.empty())
            std::memcpy(out, data.data(), data.size());
    }
    *size = (DWORD)data.size();
    return ERROR_SUCCESS;
}

LONG CopyName(const std::u16string& name, LPWSTR out, LPDWORD length)
{
    if (!out || !length)
        return ERROR_INVALID_PARAMETER;
    if (*length < name.size() + 1)
        return ERROR_MORE_DATA;
    std::memcpy(out, name.data(), name.size() * sizeof(WCHAR));
    out[name.size()] = 0;
    *length = (DWORD)name.size();
    return ERROR_SUCCESS;
}

} // namespace

LONG RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD, REGSAM, HKEY* result)
{
    if (!result)
        return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    std::unique_lock<std::mutex> lock;
    Registry& registry = Loaded(lock);
    LONG status = ERROR_SUCCESS;
    if (!IsRoot(key) && (uintptr_t)key >= 0x80000000u && (uintptr_t)key <= 0x8000000Fu)
        return ERROR_FILE_NOT_FOUND; // other roots are not kept
    RegNode* node = NodeOf(registry, key, &status);
    if (!node)
        return status;
    std::vector<std::u16string> parts;
    if (!SplitPath(subKey, &parts))
        return ERROR_FILE_NOT_FOUND;
    for (const auto& part : parts)
    {
        node = node->FindSubkey(part);
        if (!node)
            return ERROR_FILE_NOT_FOUND;
    }
    *result = NewHandle(registry, node);
    return ERROR_SUCCESS;
}

LONG RegCreateKeyExW(HKEY key, LPCWSTR subKey, DWORD, LPWSTR, DWORD, REGSAM, LPSECURITY_ATTRIBUTES,
                     HKEY* result, LPDWORD disposition)
{
    if (!result)
        return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    std::unique_lock<std::mutex> lock;
    Registry& registry = Loaded(lock);
    if (!IsRoot(key) && (uintptr_t)key >= 0x80000000u && (uintptr_t)key <= 0x8000000Fu)
        return ERROR_ACCESS_DENIED;
    LONG status = ERROR_SUCCESS;
    RegNode* node = NodeOf(registry, key, &status);
    if (!node)
        return status;
    std::vector<std::u16string> parts;
    if (!SplitPath(subKey, &parts) || Depth(node) + parts.size() > kMaxDepth)
        return ERROR_INVALID_PARAMETER;
    bool created = false;
    for (const auto& part : parts)
    {
        RegNode* child = node->FindSubkey(part);
        if (!child)
        {
            child = node->AddSubkey(part);
            created = true;
        }
        node = child;
    }
    if (created)
        registry.dirty = true;
    if (disposition)
        *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    *result = NewHandle(registry, node);
    return ERROR_SUCCESS;
}

LONG RegCloseKey(HKEY key)
{
    std::unique_lock<std::mutex> lock;
    Registry& registry = Loaded(lock);
    if (IsRoot(key))
        return SaveLocked(registry);
    auto* handle = reinterpret_cast<OpenKey*>(key);
    if (!key || registry.open.erase(handle) == 0)
        return ERROR_INVALID_HANDLE;
    delete handle;
    return SaveLocked(registry);
}

LONG RegFlushKey(HKEY key)
{
    std::unique_lock<std::mutex> lock;
    Registry& registry = Loaded(lock);
    LONG status = ERROR_SUCCESS;
    if (!NodeOf(registry, key, &status))
        return status;
    return SaveLocked(registry);
}

LONG RegQueryInfoKeyW(HKEY key, LPWSTR keyClass, LPDWORD classLength, LPDWORD, LPDWORD subKeys,
                      LPDWORD maxSubKeyLength, LPDWORD maxClassLength, LPDWORD values,
                      LPDWORD maxValueNameLength, LPDWORD maxValueLength, LPDWORD securityDescriptor,
                      LPFILETIME lastWriteTime)
{
    std::unique_lock<std::mutex> lock;
    Registry& registry = Loaded(lock);
    LONG status = ERROR_SUCCESS;
    RegNode* node = NodeOf(registry, key, &status);
    if (!node)
        return status;
    DWORD longestKey = 0, longestName = 0, largest = 0;
    for (const auto& child : node->subkeys)
        longestKey = std::max(longestKey, (DWORD)child->name.size());
    for (const auto& value : node->values)
    {
        longestName = std::max(longestName, (DWORD)value.name.size());
        largest = std::max(largest, (DWORD)value.data.size());
    }
    if (keyClass && classLength && *classLength > 0)
        keyClass[0] = 0;
    if (classLength)
        *classLength = 0;
    if (subKeys)
        *subKeys = (DWORD)node->subkeys.size();
    if (maxSubKeyLength)
        *maxSubKeyLength = longestKey;
    if (maxClassLength)
        *maxClassLength = 0;
    if (values)
        *values = (DWORD)node->values.size();
    if (maxValueNameLength)
        *maxValueNameLength = longestName;
    if (maxValueLength)
        *maxValueLength = largest;
    if (securityDescriptor)
        *securityDescriptor = 0;
    if (lastWriteTime)
        *lastWriteTime = FILETIME{0, 0};
    return ERROR_SUCCESS;
}

LONG RegEnumKeyExW(HKEY key, DWORD index, LPWSTR name, LPDWORD nameLength, LPDWORD, LPWSTR keyClass,
                   LPDWORD classLength, LPFILETIME lastWriteTime)
{
    std::unique_lock<std::mutex> lock;
    Registry& registry = Loaded(lock);
    LONG status = ERROR_SUCCESS;
    RegNode* node = NodeOf(registry, key, &status);
    if (!node)
        return status;
    if (index >= node->subkeys.size())
        return ERROR_NO_MORE_ITEMS;
    status = CopyName(node->subkeys[index]->name, name, nameLength);
    if (status != ERROR_SUCCESS)
        return status;
    if (keyClass && classLength && *classLength > 0)
        keyClass[0] = 0;
    if (classLength)
        *classLength = 0;
    if (lastWriteTime)
        *lastWriteTime = FILETIME{0, 0};
    return ERROR_SUCCESS;
}

LONG RegEnumValueW(HKEY key, DWORD index, LPWSTR valueName, LPDWORD valueNameLength, LPDWORD, LPDWORD type,
                   LPBYTE data, LPDWORD dataLength)
{
    std::unique_lock<std::mutex> lock;
    Registry& registry = Loaded(lock);
    LONG status = ERROR_SUCCESS;
    RegNode* node = NodeOf(registry, key, &status);
    if (!node)
        return status;
    if (index >= node->values.size())
        return ERROR_NO_MORE_ITEMS;
    const RegValue& value = node->values[index];
    status = CopyName(value.name, valueName, valueNameLength);
    if (status != ERROR_SUCCESS)
        return status;
    if (type)
        *type = value.type;
    return CopyOut(value.data, data, dataLength);
}

LONG RegQueryValueExW(HKEY key, LPCWSTR valueName, LPDWORD, LPDWORD type, LPBYTE data, LPDWORD dataLength)
{
    std::unique_lock<std::mutex> lock;
    Registry& registry = Loaded(lock);
    LONG status = ERROR_SUCCESS;
    RegNode* node = NodeOf(registry, key, &status);
    if (!node)
        return status;
    std::u16string name;
    if (!Bounded(valueName, kMaxValueName, &name))
        return ERROR_INVALID_PARAMETER;
    const RegValue* value = node->FindValue(name);
    if (!value)
        return ERROR_FILE_NOT_FOUND;
    if (type)
        *type = value->type;
    return CopyOut(value->data, data, dataLength);
}

LONG RegSetValueExW(HKEY key, LPCWSTR valueName, DWORD, DWORD type, const BYTE* data, DWORD dataLength)
{
    if (dataLength > kMaxValueData || (!data && dataLength > 0))
        return ERROR_INVALID_PARAMETER;
    std::u16string name;
    if (!Bounded(valueName, kMaxValueName, &name) || !ValidValueName(name))
        return ERROR_INVALID_PARAMETER;
    std::unique_lock<std::mutex> lock;
    Registry& registry = Loaded(lock);
    LONG status = ERROR_SUCCESS;
    RegNode* node = NodeOf(registry, key, &status);
    if (!node)
        return status;
    node->SetValue(name, type, std::vector<BYTE>(data, data + dataLength));
    registry.dirty = true;
    return ERROR_SUCCESS;
}

LONG RegDeleteValueW(HKEY key, LPCWSTR valueName)
{
    std::u16string name;
    if (!Bounded(valueName, kMaxValueName, &name))
        return ERROR_INVALID_PARAMETER;
    std::unique_lock<std::mutex> lock;
    Registry& registry = Loaded(lock);
    LONG status = ERROR_SUCCESS;
    RegNode* node = NodeOf(registry, key, &status);
    if (!node)
        return status;
    const RegValue* value = node->FindValue(name);
    if (!value)
        return ERROR_FILE_NOT_FOUND;
    node->values.erase(node->values.begin() + (value - node->values.data()));
    registry.dirty = true;
    return ERROR_SUCCESS;
}

void TestRegistryUseFile(const std::string& path)
{
    Registry& registry = GetRegistry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    for (OpenKey* handle : registry.open)
        delete handle;
    registry.open.clear();
    registry.path = path;
    LoadLocked(registry);
}

void TestRegistryReload()
{
    Registry& registry = GetRegistry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    for (OpenKey* handle : registry.open)
        delete handle;
    registry.open.clear();
    LoadLocked(registry);
}

std::string TestRegistryFilePath()
{
    std::unique_lock<std::mutex> lock;
    return Loaded(lock).path;
}
