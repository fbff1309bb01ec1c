// One program per user: the first window of a class and title holds a lock
// file and serves a local socket beside it, in the user's private runtime
// folder. A second start finds the first by connecting, and asks it to raise
// its window with the one request the socket accepts.

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "platform/internal.h"

namespace platform_detail
{

namespace
{

const char kRequest[] = "raise\n";
const char kReply[] = "ok\n";
constexpr size_t kRequestLength = sizeof kRequest - 1;
constexpr int kReadTimeoutMs = 500;

struct Server
{
    std::mutex mutex;
    int lockFd = -1;
    int listenFd = -1;
    int wakeRead = -1;
    int wakeWrite = -1;
    std::string socketPath;
    std::thread thread;
    void (*onRaise)() = nullptr;
};

Server& GetServer()
{
    static Server* server = new Server;
    return *server;
}

// A folder of ours only: a real directory (no link), owned by us, closed to
// everyone else.
bool Private(const std::string& path)
{
    struct stat info;
    return lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == getuid() &&
           (info.st_mode & 077) == 0;
}

bool Folder(std::string* folder)
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // The socket's whole path must fit an address: folder, 30 for the name.
    if (runtime && runtime[0] == '/' && std::strlen(runtime) + 30 < sizeof(sockaddr_un::sun_path))
    {
        mkdir(runtime, 0700);
        if (Private(runtime))
        {
            *folder = runtime;
            return true;
        }
    }
    std::string fallback = "/tmp/orbisk-" + std::to_string(getuid());
    mkdir(fallback.c_str(), 0700);
    if (!Private(fallback))
        return false;
    *folder = fallback;
    return true;
}

// The file names of the lock and the socket for a class and title.
bool Paths(const std::u16string& className, const std::u16string& title, std::string* lockPath,
           std::string* socketPath)
{
    std::string folder;
    if (!Folder(&folder))
        return false;
    // Names compare without regard to case, so their folded forms name the files.
    uint64_t hash = 1469598103934665603ull;
    auto mix = [&hash](const std::u16string& text) {
        for (char16_t c : text)
        {
            c = FoldCase(c);
            hash = (hash ^ (c & 0xFF)) * 1099511628211ull;
            hash = (hash ^ (c >> 8)) * 1099511628211ull;
        }
        hash = (hash ^ 0xFFu) * 1099511628211ull;
    };
    mix(className);
    mix(title);
    char name[40];
    std::snprintf(name, sizeof name, "/orbisk-%016llx", (unsigned long long)hash);
    *lockPath = folder + name + ".lock";
    *socketPath = folder + name + ".sock";
    return socketPath->size() < sizeof(sockaddr_un::sun_path);
}

bool SameUser(int fd)
{
    struct ucred peer;
    socklen_t length = sizeof peer;
    return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 && length == sizeof peer &&
           peer.uid == getuid();
}

// Reads until count bytes, a newline, the end, or the time-out.
size_t ReadBounded(int fd, char* buffer, size_t count, int timeoutMs)
{
    size_t got = 0;
    while (got < count)
    {
        struct pollfd wait{fd, POLLIN, 0};
        int ready = poll(&wait, 1, timeoutMs);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            break;
        ssize_t n = recv(fd, buffer + got, count - got, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += (size_t)n;
        if (std::memchr(buffer, '\n', got))
            break;
    }
    return got;
}

void Serve(Server* server, int listenFd, int wakeFd)
{
    pthread_setname_np(pthread_self(), "orbisk-instance");
    for (;;)
    {
        struct pollfd waits[2] = {{listenFd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
        int ready = poll(waits, 2, -1);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0 || (waits[1].revents & (POLLIN | POLLHUP | POLLERR)))
            return;
        if (!(waits[0].revents & POLLIN))
            continue;
        int client = accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            continue;
        if (SameUser(client))
        {
            // One request of fixed form; one byte more than it shows any
            // longer message, which is dropped like every other.
            char buffer[kRequestLength + 1];
            size_t got = ReadBounded(client, buffer, sizeof buffer, kReadTimeoutMs);
            if (got == kRequestLength && std::memcmp(buffer, kRequest, kRequestLength) == 0)
            {
                void (*onRaise)() = server->onRaise;
                if (onRaise)
                    onRaise();
                (void)send(client, kReply, sizeof kReply - 1, MSG_NOSIGNAL);
            }
        }
        close(client);
    }
}

int Connect(const std::u16string& className, const std::u16string& title)
{
    std::string lockPath, socketPath;
    if (!Paths(className, title, &lockPath, &socketPath))
        return -1;
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || !SameUser(fd))
    {
        close(fd);
        return -1;
    }
    return fd;
}

} // namespace

bool InstanceServe(const std::u16string& className, const std::u16string& title, void (*onRaise)())
{
    Server& server = GetServer();
    std::lock_guard<std::mutex> lock(server.mutex);
    if (server.lockFd >= 0)
        return false;
    std::string lockPath, socketPath;
    if (!Paths(className, title, &lockPath, &socketPath))
        return false;
    int lockFd = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (lockFd < 0)
        return false;
    if (flock(lockFd, LOCK_EX | LOCK_NB) != 0)
    {
        close(lockFd); // another program of this user holds it
        return false;
    }
    unlink(socketPath.c_str()); // left by one that ended without cleaning up
    int listenFd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
    int pipeFds[2] = {-1, -1};
    if (listenFd < 0 || bind(listenFd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        chmod(socketPath.c_str(), 0600) != 0 || listen(listenFd, 4) != 0 || pipe2(pipeFds, O_CLOEXEC) != 0)
    {
        if (listenFd >= 0)
            close(listenFd);
        if (pipeFds[0] >= 0)
        {
            close(pipeFds[0]);
            close(pipeFds[1]);
        }
        unlink(socketPath.c_str());
        close(lockFd);
        return false;
    }
    server.lockFd = lockFd;
    server.listenFd = listenFd;
    server.wakeRead = pipeFds[0];
    server.wakeWrite = pipeFds[1];
    server.socketPath = socketPath;
    server.onRaise = onRaise;
    server.thread = std::thread(Serve, &server, listenFd, pipeFds[0]);
    return true;
}

void InstanceStop()
{
    Server& server = GetServer();
    std::lock_guard<std::mutex> lock(server.mutex);
    if (server.lockFd < 0)
        return;
    close(server.wakeWrite);
    server.thread.join();
    close(server.wakeRead);
    close(server.listenFd);
    unlink(server.socketPath.c_str());
    close(server.lockFd);
    server.lockFd = server.listenFd = server.wakeRead = server.wakeWrite = -1;
    server.onRaise = nullptr;
}

bool InstanceFind(const std::u16string& className, const std::u16string& title)
{
    int fd = Connect(className, title);
    if (fd < 0)
        return false;
    close(fd); // connecting was the question; the server drops the empty request
    return true;
}

bool InstanceRaise(const std::u16string& className, const std::u16string& title)
{
    int fd = Connect(className, title);
    if (fd < 0)
        return false;
    bool raised = false;
    if (send(fd, kRequest, kRequestLength, MSG_NOSIGNAL) == (ssize_t)kRequestLength)
    {
        char reply[sizeof kReply];
        size_t got = ReadBounded(fd, reply, sizeof kReply - 1, 2000);
        raised = got == sizeof kReply - 1 && std::memcmp(reply, kReply, got) == 0;
    }
    close(fd);
    return raised;
}

} // namespace platform_detail
