// A second program of the same user finds the first through its local socket
// and asks it to raise its window; the socket takes that one request only.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/testcontrol.h"
#include "platform/windows.h"

namespace fs = std::filesystem;

namespace
{

LRESULT CALLBACK Quiet(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return 0;
}

// The first program: shows its window and serves until it has raised it once
// and then some quiet time has passed. Its exit code is the raises it served.
[[noreturn]] void RunFirstInstance()
{
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = Quiet;
    windowClass.lpszClassName = u"VELMORA Orbisk (PPC) WndCls";
    RegisterClassW(&windowClass);
    HWND window = CreateWindowExW(0, windowClass.lpszClassName, u"VELMORA Orbisk (PPC)", WS_VISIBLE, 0, 0, 0, 0,
                                  nullptr, nullptr, nullptr, nullptr);
    if (!window)
        _exit(100);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    auto quietUntil = deadline;
    while (std::chrono::steady_clock::now() < quietUntil)
    {
        MsgWaitForMultipleObjectsEx(0, nullptr, 10, QS_ALLINPUT, 0);
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&message);
        if (TestRaiseRequestsServed() > 0 && quietUntil == deadline)
            quietUntil = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    }
    DestroyWindow(window);
    _exit((int)TestRaiseRequestsServed());
}

std::string SocketPath()
{
    for (const auto& entry : fs::directory_iterator(std::getenv("XDG_RUNTIME_DIR")))
        if (entry.path().extension() == ".sock")
            return entry.path().string();
    return "";
}

// Sends bytes to the first program's socket as a stranger would, and returns
// what came back.
std::string SendRaw(const std::string& path, const std::string& bytes)
{
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
    {
        close(fd);
        return "<no connection>";
    }
    if (!bytes.empty())
        (void)send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    shutdown(fd, SHUT_WR);
    std::string reply;
    char buffer[64];
    ssize_t n;
    while ((n = recv(fd, buffer, sizeof buffer, 0)) > 0)
        reply.append(buffer, (size_t)n);
    close(fd);
    return reply;
}

TEST(PlatformSingleInstance, ASecondStartFindsTheFirstAndRaisesItOnce)
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    ASSERT_NE(runtime, nullptr);
    fs::remove_all(runtime);

    pid_t first = fork();
    ASSERT_GE(first, 0);
    if (first == 0)
        RunFirstInstance();
    // Whatever fails below, the first program does not outlive the test.
    struct Reaper
    {
        pid_t pid;
        ~Reaper()
        {
            if (pid > 0)
            {
                kill(pid, SIGKILL);
                waitpid(pid, nullptr, 0);
            }
        }
    } reaper{first};

    HWND found = nullptr;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!found && std::chrono::steady_clock::now() < deadline)
    {
        found = FindWindowW(u"VELMORA Orbisk (PPC) WndCls", u"VELMORA Orbisk (PPC)");
        if (!found)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(FindWindowW(u"VELMORA Orbisk (PPC) WndCls", u"Another title"), nullptr);

    // The folder is the user's alone.
    struct stat info;
    ASSERT_EQ(stat(runtime, &info), 0);
    EXPECT_EQ(info.st_mode & 077, 0u);

    // Anything but the one request is dropped without an answer.
    const std::string path = SocketPath();
    ASSERT_FALSE(path.empty());
    for (const std::string& hostile : {std::string(""), std::string("RAISE\n"), std::string("raise"),
                                       std::string("raise\nraise\n"), std::string("raise \n"),
                                       std::string(100000, 'x'), std::string("\0raise\n", 7)})
        EXPECT_EQ(SendRaw(path, hostile), "") << hostile.size();

    // The real request, with the handle's lowest bit set as the program sets it.
    EXPECT_TRUE(SetForegroundWindow(reinterpret_cast<HWND>(reinterpret_cast<uintptr_t>(found) | 1)));

    int status = 0;
    ASSERT_EQ(waitpid(first, &status, 0), first);
    reaper.pid = 0;
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1) << "raises served";

    // Once the first has ended, nobody answers.
    EXPECT_EQ(FindWindowW(u"VELMORA Orbisk (PPC) WndCls", u"VELMORA Orbisk (PPC)"), nullptr);
}

TEST(PlatformSingleInstance, ARuntimeFolderOpenToOthersIsNotUsed)
{
    // A folder of its own, beside the one the other test uses.
    const char* scratch = std::getenv("ORBISK_SCRATCH");
    ASSERT_NE(scratch, nullptr);
    setenv("XDG_RUNTIME_DIR", (std::string(scratch) + "/open").c_str(), 1);
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    fs::remove_all(runtime);
    fs::create_directories(runtime);
    chmod(runtime, 0755);

    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = Quiet;
    windowClass.lpszClassName = u"Open Folder WndCls";
    RegisterClassW(&windowClass);
    HWND window = CreateWindowExW(0, windowClass.lpszClassName, u"Open Folder", 0, 0, 0, 0, 0, nullptr, nullptr,
                                  nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(fs::is_empty(runtime));
    const std::string fallback = "/tmp/orbisk-" + std::to_string(getuid());
    struct stat info;
    ASSERT_EQ(lstat(fallback.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_mode & 077, 0u);
    DestroyWindow(window);
    UnregisterClassW(windowClass.lpszClassName, nullptr);
}

} // namespace
