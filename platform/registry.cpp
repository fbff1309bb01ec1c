// The registry: HKEY_CURRENT_USER in memory, loaded from one text file on
// first use and saved atomically when a key is closed or flushed after a
// change. Where the file lives: $ORBISK_REGISTRY_FILE, else
// $XDG_CONFIG_HOME/orbisk/registry.reg, else ~/.config/orbisk/registry.reg.
//
// A link there stays a link: the file read and replaced is the one it leads
// to. What is not a regular file (a pipe, a folder, a link to nowhere) is not
// read and never replaced; a regular file that cannot be read is moved aside
// and the program starts empty. Each such case says so in one line.

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <random>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/internal.h"
#include "platform/registry_file.h"
#include "platform/testcontrol.h"

using namespace platform_detail;

namespace platform_detail
{
std::atomic<bool> g_closeRequested{false};
}

namespace
{

struct OpenKey
{
    std::shared_ptr<RegNode> node;
    // The key was deleted while open: every use but the close fails.
    bool deleted = false;
};

struct Registry
{
    std::mutex mutex;
    bool loaded = false;
    std::string path;   // as named; may be a link
    std::string target; // the file read and replaced: the link's final target, or path itself
    std::shared_ptr<RegNode> root = std::make_shared<RegNode>();
    std::unordered_set<OpenKey*> open;
    bool dirty = false;
    // The file there is not this program's to replace: it is not a regular
    // file, it could be neither read nor moved aside, or its reading was
    // given up because the program is closing. Saves leave it alone, and say
    // nothing more than its reading said.
    bool keepFile = false;
    bool saveErrorReported = false;
    // The folder the file was read from, held open: saves go there and
    // nowhere else. -1 until it exists.
    int folder = -1;
    dev_t folderDevice = 0;
    ino_t folderInode = 0;
    // Saves are written outside the lock: the text of the newest change
    // waits here for the one caller that is writing (writing is set) to
    // take it, so no registry call waits for a disk.
    bool writing = false;
    bool hasPending = false;
    std::string pending;
    std::condition_variable written; // writing has ended
};

std::atomic<void (*)(int)> g_saveHook{nullptr};

void SaveStep(int step)
{
    if (auto hook = g_saveHook.load())
        hook(step);
}

// Waits until no save is being written: what a caller handed over to a
// save under way is on disk then.
void WaitForSaves(Registry& registry, std::unique_lock<std::mutex>& lock)
{
    registry.written.wait(lock, [&] { return !registry.writing; });
}

Registry& GetRegistry();

// The program does not end while a save it asked for is still to be written.
void WaitForSavesAtExit()
{
    Registry& registry = GetRegistry();
    std::unique_lock<std::mutex> lock(registry.mutex);
    WaitForSaves(registry, lock);
}

Registry& GetRegistry()
{
    static Registry* registry = [] {
        std::atexit(WaitForSavesAtExit);
        return new Registry;
    }();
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

std::string NameOf(const std::string& path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Holds the folder of the file open, once it exists.
bool HoldFolder(Registry& registry)
{
    if (registry.folder >= 0)
        return true;
    int fd = open(FolderOf(registry.target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info;
    if (fstat(fd, &info) != 0)
    {
        close(fd);
        return false;
    }
    registry.folder = fd;
    registry.folderDevice = info.st_dev;
    registry.folderInode = info.st_ino;
    return true;
}

void ReleaseFolder(Registry& registry)
{
    if (registry.folder >= 0)
        close(registry.folder);
    registry.folder = -1;
}

// A name this program's save gives its temporary file: the file's name,
// ".tmp-" and six letters or digits.
bool IsOwnTemporary(const std::string& name, const std::string& file)
{
    const std::string prefix = file + ".tmp-";
    if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0)
        return false;
    for (size_t i = prefix.size(); i < name.size(); ++i)
        if (!std::isalnum((unsigned char)name[i]))
            return false;
    return true;
}

// Removes what saves cut short by a kill left beside the file: plain files
// of the temporary name, the user's own, not linked from anywhere else.
void RemoveLeftovers(Registry& registry)
{
    if (registry.folder < 0)
        return;
    int fd = dup(registry.folder);
    DIR* dir = fd >= 0 ? fdopendir(fd) : nullptr;
    if (!dir)
    {
        if (fd >= 0)
            close(fd);
        return;
    }
    rewinddir(dir);
    const std::string file = NameOf(registry.target);
    std::vector<std::string> doomed;
    while (struct dirent* entry = readdir(dir))
    {
        const std::string name = entry->d_name;
        struct stat info;
        if (IsOwnTemporary(name, file) &&
            fstatat(registry.folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode) &&
            info.st_nlink == 1 && info.st_uid == geteuid())
            doomed.push_back(name);
    }
    closedir(dir);
    for (const std::string& name : doomed)
        unlinkat(registry.folder, name.c_str(), 0);
}

// Unreadable files kept aside: the oldest and the most recent few stay, so
// that starts on a file that never reads cannot fill the folder.
const size_t kKeptRecent = 4;

void PruneBadCopies(Registry& registry)
{
    if (registry.folder < 0)
        return;
    int fd = dup(registry.folder);
    DIR* dir = fd >= 0 ? fdopendir(fd) : nullptr;
    if (!dir)
    {
        if (fd >= 0)
            close(fd);
        return;
    }
    rewinddir(dir);
    const std::string prefix = NameOf(registry.target) + ".bad-";
    // (stamp, number) orders them by when they were kept.
    std::vector<std::pair<std::pair<std::string, long>, std::string>> kept;
    while (struct dirent* entry = readdir(dir))
    {
        const std::string name = entry->d_name;
        if (name.compare(0, prefix.size(), prefix) != 0 || name.size() < prefix.size() + 15)
            continue;
        struct stat info;
        if (fstatat(registry.folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode))
            continue;
        const std::string stamp = name.substr(prefix.size(), 15);
        long number = 0;
        if (name.size() > prefix.size() + 16 && name[prefix.size() + 15] == '-')
            number = std::strtol(name.c_str() + prefix.size() + 16, nullptr, 10);
        kept.push_back({{stamp, number}, name});
    }
    closedir(dir);
    if (kept.size() <= kKeptRecent + 1)
        return;
    std::sort(kept.begin(), kept.end());
    for (size_t i = 1; i + kKeptRecent < kept.size(); ++i)
        unlinkat(registry.folder, kept[i].second.c_str(), 0);
}

enum class Found
{
    Nothing,    // no file: start empty
    Read,       // the text was read
    Unreadable, // a regular file that cannot be read: kept aside
    NotAFile,   // something else stands there: left as it is
    Stopped     // the program is closing: the file was not read to its end
};

// Finds the file behind registry.path (following links to their end into
// registry.target) and reads it whole. Nothing is opened that could block:
// the type is checked before and after a non-blocking open.
Found ReadFile(Registry& registry, std::string* text, std::string* why)
{
    registry.target = registry.path;
    struct stat info;
    if (lstat(registry.path.c_str(), &info) != 0)
    {
        if (errno == ENOENT || errno == ENOTDIR)
            return Found::Nothing;
        *why = std::strerror(errno);
        return Found::Unreadable;
    }
    if (S_ISLNK(info.st_mode))
    {
        char* resolved = realpath(registry.path.c_str(), nullptr);
        if (!resolved)
        {
            *why = errno == ENOENT ? "a link to nothing" : errno == ELOOP ? "a loop of links" : std::strerror(errno);
            return Found::NotAFile;
        }
        registry.target = resolved;
        std::free(resolved);
        if (lstat(registry.target.c_str(), &info) != 0)
        {
            *why = std::strerror(errno);
            return Found::NotAFile;
        }
    }
    if (!S_ISREG(info.st_mode))
    {
        *why = "not a regular file";
        return Found::NotAFile;
    }
    int fd = open(registry.target.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
    {
        if (errno == ENOENT)
            return Found::Nothing;
        *why = std::strerror(errno);
        return errno == ELOOP ? Found::NotAFile : Found::Unreadable;
    }
    auto give = [&](Found found, const char* reason) {
        if (reason)
            *why = reason;
        close(fd);
        return found;
    };
    if (fstat(fd, &info) != 0)
        return give(Found::Unreadable, std::strerror(errno));
    if (!S_ISREG(info.st_mode))
        return give(Found::NotAFile, "not a regular file");
    if ((uint64_t)info.st_size > kMaxFileSize)
        return give(Found::Unreadable, "larger than 16 MB");
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    text->clear();
    text->reserve((size_t)info.st_size);
    char buffer[65536];
    for (;;)
    {
        if (g_closeRequested.load(std::memory_order_relaxed))
            return give(Found::Stopped, nullptr);
        ssize_t got = read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return give(Found::Unreadable, std::strerror(errno));
        if (got == 0)
            break;
        if (text->size() + (size_t)got > kMaxFileSize)
            return give(Found::Unreadable, "larger than 16 MB");
        text->append(buffer, (size_t)got);
    }
    return give(Found::Read, nullptr);
}

// Moves an unreadable file aside as <file>.bad-<timestamp>.
void KeepBadFile(Registry& registry, const std::string& why)
{
    char stamp[32];
    time_t now = time(nullptr);
    struct tm utc;
    gmtime_r(&now, &utc);
    strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &utc);
    const std::string& file = registry.target;
    // Within one second the copies are numbered on from the highest there,
    // so that their names keep the order in which they were kept.
    std::string kept = file + ".bad-" + stamp;
    long highest = access(kept.c_str(), F_OK) == 0 ? 0 : -1;
    if (DIR* dir = opendir(FolderOf(file).c_str()))
    {
        const std::string prefix = NameOf(kept) + "-";
        while (struct dirent* entry = readdir(dir))
            if (std::strncmp(entry->d_name, prefix.c_str(), prefix.size()) == 0)
                highest = std::max(highest, std::strtol(entry->d_name + prefix.size(), nullptr, 10));
        closedir(dir);
    }
    if (highest >= 0)
        kept = file + ".bad-" + stamp + "-" + std::to_string(highest + 1);
    if (rename(file.c_str(), kept.c_str()) == 0)
    {
        std::fprintf(stderr, "orbisk: registry file %s could not be read (%s); kept as %s, starting empty\n",
                     file.c_str(), why.c_str(), kept.c_str());
        PruneBadCopies(registry);
        return;
    }
    const int error = errno;
    registry.keepFile = true;
    std::fprintf(stderr,
                 "orbisk: registry file %s could not be read (%s) nor moved aside (%s); starting empty and "
                 "leaving it untouched\n",
                 file.c_str(), why.c_str(), std::strerror(error));
}

void LoadLocked(Registry& registry)
{
    registry.loaded = true;
    registry.dirty = false;
    registry.keepFile = false;
    registry.saveErrorReported = false;
    registry.root = std::make_shared<RegNode>();
    if (registry.path.empty())
        registry.path = DefaultPath();
    ReleaseFolder(registry);
    std::string text;
    std::string why;
    const Found found = ReadFile(registry, &text, &why);
    if (found != Found::NotAFile && HoldFolder(registry))
        RemoveLeftovers(registry);
    if (found == Found::Read && ParseRegistryText(text, registry.root.get(), &why, &g_closeRequested))
        return;
    registry.root = std::make_shared<RegNode>();
    if (found == Found::Stopped || (found == Found::Read && g_closeRequested.load()))
    {
        // The program is closing: what was read so far is not the file, so
        // nothing may replace it.
        registry.keepFile = true;
        return;
    }
    if (found == Found::Nothing)
        return;
    // Only a plain file at the registry's own path is ever moved aside: what
    // a link leads to belongs to whoever made the link.
    if (found == Found::NotAFile || registry.target != registry.path)
    {
        registry.keepFile = true;
        std::fprintf(stderr, "orbisk: registry file %s cannot be read (%s); starting empty and leaving it as it is\n",
                     registry.path.c_str(), why.c_str());
        return;
    }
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
        if (wrote == 0)
            errno = ENOSPC;
        if (wrote <= 0)
            return false;
        done += (size_t)wrote;
    }
    return true;
}

// Why a save failed: what was being done, and the system's error.
struct SaveFailure
{
    std::string what;
    int error = 0;
};

// Makes each missing level of the folder, private to the user. false with the
// first error that stopped it.
bool MakeFolders(const std::string& folder, SaveFailure* failure)
{
    for (size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1))
    {
        const std::string part = folder.substr(0, slash);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
        {
            *failure = {"cannot create the folder " + part, errno};
            return false;
        }
        if (slash == std::string::npos)
            break;
    }
    struct stat info;
    if (stat(folder.c_str(), &info) != 0)
    {
        *failure = {"cannot use the folder " + folder, errno};
        return false;
    }
    if (!S_ISDIR(info.st_mode))
    {
        *failure = {"cannot use the folder " + folder, ENOTDIR};
        return false;
    }
    return true;
}

// The folder the file was read from is still the one its path names: then
// saves go through the folder held open. A folder taken away is made
// again; one replaced (by a link to another folder, or by a file) is not
// written into.
bool FolderReady(Registry& registry, SaveFailure* failure)
{
    const std::string folder = FolderOf(registry.target);
    struct stat info;
    if (registry.folder >= 0)
    {
        if (stat(folder.c_str(), &info) == 0)
        {
            if (S_ISDIR(info.st_mode) && info.st_dev == registry.folderDevice && info.st_ino == registry.folderInode)
                return true;
            *failure = {"the folder " + folder + " is no longer the one the file was read from", EXDEV};
            return false;
        }
        if (errno != ENOENT)
        {
            *failure = {"cannot use the folder " + folder, errno};
            return false;
        }
        ReleaseFolder(registry);
    }
    if (!MakeFolders(folder, failure))
        return false;
    if (!HoldFolder(registry))
    {
        *failure = {"cannot open the folder " + folder, errno};
        return false;
    }
    return true;
}

// Writes text to a new file of a unique name in the folder, forces it to
// disk and renames it over the file, then forces the folder. The new file is
// made fresh (never through a name that exists), keeps the permissions of
// the file it replaces, and is removed again when anything fails. A crash
// at any moment leaves either the old or the new file (and perhaps the new
// one under its temporary name, removed at the next start).
bool ReplaceFile(int folder, const std::string& folderName, const std::string& name, const std::string& text,
                 SaveFailure* failure)
{
    static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::mt19937 random(std::random_device{}());
    std::string temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt)
    {
        temporary = name + ".tmp-";
        for (int i = 0; i < 6; ++i)
            temporary.push_back(kLetters[random() % (sizeof kLetters - 1)]);
        fd = openat(folder, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0)
    {
        *failure = {"cannot create a temporary file in " + folderName, errno};
        return false;
    }
    SaveStep(TEST_REGISTRY_SAVE_CREATED);
    struct stat old;
    if (fstatat(folder, name.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(old.st_mode))
        fchmod(fd, old.st_mode & 0777);
    bool ok = WriteAll(fd, text);
    if (ok)
    {
        SaveStep(TEST_REGISTRY_SAVE_WRITTEN);
        ok = fsync(fd) == 0;
    }
    int error = errno;
    if (close(fd) != 0 && ok)
    {
        ok = false;
        error = errno;
    }
    if (!ok)
        *failure = {"cannot write the temporary file " + folderName + "/" + temporary, error};
    else
    {
        SaveStep(TEST_REGISTRY_SAVE_SYNCED);
        if (renameat(folder, temporary.c_str(), folder, name.c_str()) != 0)
        {
            ok = false;
            *failure = {"cannot replace the file", errno};
        }
    }
    if (!ok)
    {
        unlinkat(folder, temporary.c_str(), 0);
        return false;
    }
    SaveStep(TEST_REGISTRY_SAVE_RENAMED);
    fsync(folder);
    return true;
}

// Saves a changed registry. The text is taken under the lock; the writing
// and the forcing to disk happen with the lock released, so that no other
// registry call waits for them. A save asked for while another caller is
// writing leaves its text to that caller, which writes it next.
LONG SaveLocked(Registry& registry, std::unique_lock<std::mutex>& lock)
{
    if (!registry.dirty)
        return ERROR_SUCCESS;
    if (registry.keepFile)
        return ERROR_CANTWRITE; // its reading said why, once
    std::string text = WriteRegistryText(*registry.root);
    SaveFailure failure;
    if (text.size() > kMaxFileSize)
        failure = {"the registry is larger than 16 MB", EFBIG};
    else
    {
        registry.pending.swap(text);
        registry.hasPending = true;
        registry.dirty = false;
        if (registry.writing)
            return ERROR_SUCCESS;
    }
    LONG status = ERROR_SUCCESS;
    registry.writing = true;
    while (failure.what.empty() && registry.hasPending)
    {
        std::string out;
        out.swap(registry.pending);
        registry.hasPending = false;
        bool ok = FolderReady(registry, &failure);
        if (ok)
        {
            const int folder = dup(registry.folder);
            const std::string folderName = FolderOf(registry.target);
            const std::string name = NameOf(registry.target);
            lock.unlock();
            ok = folder >= 0 && ReplaceFile(folder, folderName, name, out, &failure);
            if (folder >= 0)
                close(folder);
            else
                failure = {"cannot use the folder " + folderName, errno};
            lock.lock();
        }
        if (ok)
        {
            registry.saveErrorReported = false;
            status = ERROR_SUCCESS;
        }
        else if (!registry.hasPending)
        {
            // Nothing newer came meanwhile: this state is still to be saved.
            registry.dirty = true;
        }
    }
    registry.writing = false;
    registry.written.notify_all();
    if (!failure.what.empty())
    {
        if (!registry.saveErrorReported)
            std::fprintf(stderr, "orbisk: registry not saved to %s: %s: %s\n", registry.path.c_str(),
                         failure.what.c_str(), std::strerror(failure.error));
        registry.saveErrorReported = true;
        registry.dirty = true;
        return ERROR_CANTWRITE;
    }
    return status;
}

bool IsRoot(HKEY key)
{
    return key == HKEY_CURRENT_USER;
}

// The predefined roots other than HKEY_CURRENT_USER: none of them is kept.
bool IsOtherRoot(HKEY key)
{
    return !IsRoot(key) && (uintptr_t)key >= 0x80000000u && (uintptr_t)key <= 0x8000000Fu;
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
    if (handle->deleted)
    {
        *status = ERROR_KEY_DELETED;
        return nullptr;
    }
    return handle->node.get();
}

// Runs body (registry, node) under the registry's lock for the key that a
// handle names, loading the registry first when this is its first use.
template <typename Body>
LONG WithKey(HKEY key, Body body)
{
    std::unique_lock<std::mutex> lock;
    Registry& registry = Loaded(lock);
    LONG status = ERROR_SUCCESS;
    RegNode* node = NodeOf(registry, key, &status);
    if (!node)
        return status;
    return body(registry, *node);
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
    auto* handle = new OpenKey{node->shared_from_this()};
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

// A key has no class and no time of last write here.
void NoClassNorTime(LPWSTR keyClass, LPDWORD classLength, LPFILETIME lastWriteTime)
{
    if (keyClass && classLength && *classLength > 0)
        keyClass[0] = 0;
    if (classLength)
        *classLength = 0;
    if (lastWriteTime)
        *lastWriteTime = FILETIME{0, 0};
}

// Forgets every handle and reads the file again (test controls).
void ReloadLocked(Registry& registry)
{
    for (OpenKey* handle : registry.open)
        delete handle;
    registry.open.clear();
    // A test that asks for the file wants it read, whatever a window was told.
    g_closeRequested = false;
    LoadLocked(registry);
}

} // namespace

LONG RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD, REGSAM, HKEY* result)
{
    if (!result)
        return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    if (IsOtherRoot(key))
        return ERROR_FILE_NOT_FOUND;
    return WithKey(key, [&](Registry& registry, RegNode& start) -> LONG {
        std::vector<std::u16string> parts;
        if (!SplitPath(subKey, &parts))
            return ERROR_FILE_NOT_FOUND;
        RegNode* node = &start;
        for (const auto& part : parts)
        {
            node = node->FindSubkey(part);
            if (!node)
                return ERROR_FILE_NOT_FOUND;
        }
        *result = NewHandle(registry, node);
        return ERROR_SUCCESS;
    });
}

LONG RegCreateKeyExW(HKEY key, LPCWSTR subKey, DWORD, LPWSTR, DWORD, REGSAM, LPSECURITY_ATTRIBUTES,
                     HKEY* result, LPDWORD disposition)
{
    if (!result)
        return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    if (IsOtherRoot(key))
        return ERROR_ACCESS_DENIED;
    return WithKey(key, [&](Registry& registry, RegNode& start) -> LONG {
        std::vector<std::u16string> parts;
        if (!SplitPath(subKey, &parts) || Depth(&start) + parts.size() > kMaxDepth)
            return ERROR_INVALID_PARAMETER;
        bool created = false;
        RegNode* node = &start;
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
    });
}

LONG RegCloseKey(HKEY key)
{
    std::unique_lock<std::mutex> lock;
    Registry& registry = Loaded(lock);
    if (IsRoot(key))
        return SaveLocked(registry, lock);
    auto* handle = reinterpret_cast<OpenKey*>(key);
    if (!key || registry.open.erase(handle) == 0)
        return ERROR_INVALID_HANDLE;
    delete handle;
    return SaveLocked(registry, lock);
}

LONG RegFlushKey(HKEY key)
{
    std::unique_lock<std::mutex> lock;
    Registry& registry = Loaded(lock);
    LONG status = ERROR_SUCCESS;
    if (!NodeOf(registry, key, &status))
        return status;
    return SaveLocked(registry, lock);
}

LONG RegQueryInfoKeyW(HKEY key, LPWSTR keyClass, LPDWORD classLength, LPDWORD, LPDWORD subKeys,
                      LPDWORD maxSubKeyLength, LPDWORD maxClassLength, LPDWORD values,
                      LPDWORD maxValueNameLength, LPDWORD maxValueLength, LPDWORD securityDescriptor,
                      LPFILETIME lastWriteTime)
{
    return WithKey(key, [&](Registry&, RegNode& node) -> LONG {
        NoClassNorTime(keyClass, classLength, lastWriteTime);
        const std::pair<LPDWORD, size_t> answers[] = {
            {subKeys, node.Subkeys().size()},
            {maxSubKeyLength, node.LongestSubkeyName()},
            {maxClassLength, 0},
            {values, node.Values().size()},
            {maxValueNameLength, node.LongestValueName()},
            {maxValueLength, node.LargestValueData()},
            {securityDescriptor, 0},
        };
        for (const auto& [out, number] : answers)
            if (out)
                *out = (DWORD)number;
        return ERROR_SUCCESS;
    });
}

LONG RegEnumKeyExW(HKEY key, DWORD index, LPWSTR name, LPDWORD nameLength, LPDWORD, LPWSTR keyClass,
                   LPDWORD classLength, LPFILETIME lastWriteTime)
{
    return WithKey(key, [&](Registry&, RegNode& node) -> LONG {
        if (index >= node.Subkeys().size())
            return ERROR_NO_MORE_ITEMS;
        LONG status = CopyName(node.Subkeys()[index]->name, name, nameLength);
        if (status == ERROR_SUCCESS)
            NoClassNorTime(keyClass, classLength, lastWriteTime);
        return status;
    });
}

LONG RegEnumValueW(HKEY key, DWORD index, LPWSTR valueName, LPDWORD valueNameLength, LPDWORD, LPDWORD type,
                   LPBYTE data, LPDWORD dataLength)
{
    return WithKey(key, [&](Registry&, RegNode& node) -> LONG {
        if (index >= node.Values().size())
            return ERROR_NO_MORE_ITEMS;
        const RegValue& value = node.Values()[index];
        LONG status = CopyName(value.name, valueName, valueNameLength);
        if (status != ERROR_SUCCESS)
            return status;
        if (type)
            *type = value.type;
        return CopyOut(value.data, data, dataLength);
    });
}

LONG RegQueryValueExW(HKEY key, LPCWSTR valueName, LPDWORD, LPDWORD type, LPBYTE data, LPDWORD dataLength)
{
    return WithKey(key, [&](Registry&, RegNode& node) -> LONG {
        std::u16string name;
        if (!Bounded(valueName, kMaxValueName, &name))
            return ERROR_INVALID_PARAMETER;
        const RegValue* value = node.FindValue(name);
        if (!value)
            return ERROR_FILE_NOT_FOUND;
        if (type)
            *type = value->type;
        return CopyOut(value->data, data, dataLength);
    });
}

LONG RegSetValueExW(HKEY key, LPCWSTR valueName, DWORD, DWORD type, const BYTE* data, DWORD dataLength)
{
    if (dataLength > kMaxValueData || (!data && dataLength > 0))
        return ERROR_INVALID_PARAMETER;
    std::u16string name;
    if (!Bounded(valueName, kMaxValueName, &name) || !ValidValueName(name))
        return ERROR_INVALID_PARAMETER;
    return WithKey(key, [&](Registry& registry, RegNode& node) -> LONG {
        node.SetValue(name, type, std::vector<BYTE>(data, data + dataLength));
        registry.dirty = true;
        return ERROR_SUCCESS;
    });
}

LONG RegDeleteKeyW(HKEY key, LPCWSTR subKey)
{
    std::vector<std::u16string> parts;
    if (!SplitPath(subKey, &parts) || parts.empty())
        return ERROR_INVALID_PARAMETER;
    return WithKey(key, [&](Registry& registry, RegNode& node) -> LONG {
        RegNode* parent = &node;
        for (size_t i = 0; i + 1 < parts.size() && parent; ++i)
            parent = parent->FindSubkey(parts[i]);
        RegNode* doomed = parent ? parent->FindSubkey(parts.back()) : nullptr;
        if (!doomed)
            return ERROR_FILE_NOT_FOUND;

        // Handles open on the key or below it go stale.
        std::unordered_set<const RegNode*> below;
        std::vector<const RegNode*> pending{doomed};
        while (!pending.empty())
        {
            const RegNode* next = pending.back();
            pending.pop_back();
            below.insert(next);
            for (const auto& child : next->Subkeys())
                pending.push_back(child.get());
        }
        for (OpenKey* handle : registry.open)
            if (below.count(handle->node.get()))
                handle->deleted = true;

        parent->RemoveSubkey(doomed);
        registry.dirty = true;
        return ERROR_SUCCESS;
    });
}

void TestRegistrySetSaveHook(void (*hook)(int step))
{
    g_saveHook.store(hook);
}

void TestRegistryWaitForSaves()
{
    WaitForSavesAtExit();
}

void TestRegistryUseFile(const std::string& path)
{
    Registry& registry = GetRegistry();
    std::unique_lock<std::mutex> lock(registry.mutex);
    WaitForSaves(registry, lock);
    registry.path = path;
    ReloadLocked(registry);
}

void TestRegistryReload()
{
    Registry& registry = GetRegistry();
    std::unique_lock<std::mutex> lock(registry.mutex);
    WaitForSaves(registry, lock);
    ReloadLocked(registry);
}

std::string TestRegistryFilePath()
{
    std::unique_lock<std::mutex> lock;
    return Loaded(lock).path;
}
