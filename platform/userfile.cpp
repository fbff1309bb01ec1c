// The player's own files beside the game: shared results and the like, under
// the desktop's folder for user data.
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "platform/windows.h"

namespace
{
std::string DataHome()
{
    // A relative or empty value is passed over in favour of the home folder.
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data == '/')
        return data;
    const char* home = std::getenv("HOME");
    if (!home || !*home)
    {
        struct passwd* entry = getpwuid(getuid());
        home = entry ? entry->pw_dir : "/tmp";
    }
    return std::string(home) + "/.local/share";
}

// Each folder of path made in turn (mode 0700 for the new ones).
bool MakeFolders(const std::string& path)
{
    // Starts past the leading slash: "/a/b" makes "/a", then, with no slash left, the whole path.
    for (size_t at = path.find('/', 1);; at = path.find('/', at + 1))
    {
        std::string part = at == std::string::npos ? path : path.substr(0, at);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
        if (at == std::string::npos)
            break;
    }
    // EEXIST is also what mkdir reports for a plain file, so the end result is checked to be a
    // folder.
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool WriteAll(int fd, const std::string& text)
{
    size_t done = 0;
    while (done < text.size())
    {
        // May write less than asked; the loop goes on from done.
        ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += (size_t)n;
    }
    return true;
}
}  // namespace

BOOL PlatformSaveUserFile(const char* folder, const std::string& name, const std::string& text, std::string* path)
{
    std::string dir = DataHome() + "/orbisk/" + folder;
    std::string target = dir + "/" + name;
    // Filled in before the checks, so the caller has the path even on failure.
    if (path)
        *path = target;
    if (name.empty() || name[0] == '.' || name.find('/') != std::string::npos || name.find('\0') != std::string::npos)
        return FALSE;
    if (!MakeFolders(dir))
        return FALSE;
    // In the same folder as the target, so that rename can replace it in one step and readers
    // never see half a file.
    std::string temporary = target + ".tmp-XXXXXX";
    int fd = mkstemp(temporary.data());
    if (fd < 0)
        return FALSE;
    // Synced before the rename, so the final name does not come to stand for data not yet written
    // out.
    bool ok = WriteAll(fd, text) && fsync(fd) == 0;
    // close comes first in the expression so that it runs even after a failed write.
    ok = close(fd) == 0 && ok;
    // mkstemp makes the file with mode 0600.
    ok = ok && fchmodat(AT_FDCWD, temporary.c_str(), 0644, 0) == 0;
    if (!ok || rename(temporary.c_str(), target.c_str()) != 0)
    {
        unlink(temporary.c_str());
        return FALSE;
    }
    return TRUE;
}
