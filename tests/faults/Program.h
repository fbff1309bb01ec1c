// The real program as a child process: started with an environment of the
// test's choice, its standard error kept in a file, stopped by a signal or
// waited for with a time-out.
#pragma once

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace faults {

// A fresh folder for one test. forBoundUser: the folder of a program run with
// boundByPermissions, which that user must be able to reach; as root the
// build's scratch folder may lie where nobody else may enter, so /tmp holds it.
inline std::string Scratch(const std::string& name, bool forBoundUser = false)
{
    const char* base = std::getenv("ORBISK_SCRATCH");
    if (forBoundUser && geteuid() == 0)
        base = nullptr;
    std::filesystem::path dir =
        std::filesystem::path(base && *base ? base : "/tmp") / "faults" / (name + "-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir.string();
}

inline std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void WriteFile(const std::string& path, const std::string& text)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

inline std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::stringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// A player's registry: own settings and one record with a name that needs
// escaping.
inline const char kPlayersRegistry[] =
    "REGEDIT4\n\n"
    "[HKEY_CURRENT_USER\\Software]\n\n"
    "[HKEY_CURRENT_USER\\Software\\Velmora]\n\n"
    "[HKEY_CURRENT_USER\\Software\\Velmora\\Orbisk]\n"
    "\"SOUND_ONOFF\"=dword:00000001\n"
    "\"SOUND_VOLUME\"=dword:00000009\n"
    "\"MUSIC_ONOFF\"=dword:00000001\n"
    "\"MUSIC_VOLUME\"=dword:00000011\n\n"
    "[HKEY_CURRENT_USER\\Software\\Velmora\\Orbisk\\Tournaments]\n\n"
    "[HKEY_CURRENT_USER\\Software\\Velmora\\Orbisk\\Tournaments\\0]\n\n"
    "[HKEY_CURRENT_USER\\Software\\Velmora\\Orbisk\\Tournaments\\0\\0]\n"
    "\"PLAYER_NAME\"=\"Ann \\\"the first\\\"\"\n"
    "\"RECORD_SCORE\"=dword:00000456\n"
    "\"RECORD_FINISH_DATE\"=dword:01a2b3c4\n";

// This process's standard error goes to a file while one lives.
class CStderrToFile
{
public:
    explicit CStderrToFile(const std::string& path) : m_path(path)
    {
        std::fflush(stderr);
        m_saved = dup(2);
        int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        dup2(fd, 2);
        close(fd);
    }
    ~CStderrToFile() { Restore(); }
    CStderrToFile(const CStderrToFile&) = delete;
    CStderrToFile& operator=(const CStderrToFile&) = delete;
    void Restore()
    {
        if (m_saved < 0)
            return;
        std::fflush(stderr);
        dup2(m_saved, 2);
        close(m_saved);
        m_saved = -1;
    }
    std::vector<std::string> Lines()
    {
        Restore();
        return faults::Lines(ReadFile(m_path));
    }

private:
    std::string m_path;
    int m_saved = -1;
};

class CProgram
{
public:
    struct Options
    {
        std::map<std::string, std::string> set;   // environment values set (or replaced)
        std::vector<std::string> unset;           // environment values removed
        std::vector<std::string> args;            // command-line arguments after the program's name
        rlim_t fileSizeLimit = RLIM_INFINITY;     // largest file the program may write
        // Run as a user whom file permissions bind: nobody when the test
        // runs as root (whom they do not bind), else the test's own user.
        bool boundByPermissions = false;
    };

    // The user the program runs as with boundByPermissions.
    static uid_t BoundUser() { return geteuid() == 0 ? 65534 : geteuid(); }

    CProgram(const std::string& binary, const std::string& folder, const Options& options)
        : m_stderrPath(folder + "/stderr.txt"), m_stdoutPath(folder + "/stdout.txt")
    {
        std::map<std::string, std::string> env;
        for (char** e = environ; *e; ++e)
        {
            std::string entry = *e;
            size_t eq = entry.find('=');
            if (eq != std::string::npos)
                env[entry.substr(0, eq)] = entry.substr(eq + 1);
        }
        // A headless desktop of the program's own, unless the test says otherwise.
        env["SDL_VIDEODRIVER"] = "dummy";
        env["SDL_AUDIODRIVER"] = "dummy";
        env["XDG_CONFIG_HOME"] = folder + "/config";
        // Short, so that the single-instance socket's path fits its 108 bytes:
        // runs side by side must not find each other.
        char runtime[] = "/tmp/orbisk-rt-XXXXXX";
        if (mkdtemp(runtime))
            m_runtime = runtime;
        if (options.boundByPermissions && geteuid() == 0 && !m_runtime.empty() &&
            chown(m_runtime.c_str(), BoundUser(), BoundUser()) != 0)
            m_runtime.clear();
        env["XDG_RUNTIME_DIR"] = m_runtime;
        env.erase("ORBISK_REGISTRY_FILE");
        for (const auto& [name, value] : options.set)
            env[name] = value;
        for (const auto& name : options.unset)
            env.erase(name);

        std::vector<std::string> entries;
        for (const auto& [name, value] : env)
            entries.push_back(name + "=" + value);
        std::vector<char*> envp;
        for (auto& entry : entries)
            envp.push_back(entry.data());
        envp.push_back(nullptr);
        // The build folder may be one that the other user cannot enter (a
        // clone under root's home or a private temporary folder): that user
        // runs a copy kept in its own runtime folder.
        std::string program = binary;
        if (options.boundByPermissions && geteuid() == 0 && !m_runtime.empty())
        {
            std::error_code failed;
            program = m_runtime + "/orbisk-under-test";
            std::filesystem::copy_file(binary, program, failed);
            if (failed || chmod(program.c_str(), 0755) != 0)
                program = binary;
        }
        std::vector<std::string> words = {program};
        words.insert(words.end(), options.args.begin(), options.args.end());
        std::vector<char*> argv;
        for (auto& word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);

        int err = open(m_stderrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        int out = open(m_stdoutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        m_pid = fork();
        if (m_pid == 0)
        {
            dup2(err, 2);
            dup2(out, 1);
            int null = open("/dev/null", O_RDWR);
            dup2(null, 0);
            if (options.boundByPermissions && geteuid() == 0 &&
                (setgroups(0, nullptr) != 0 || setgid(BoundUser()) != 0 || setuid(BoundUser()) != 0))
                _exit(126);
            if (options.fileSizeLimit != RLIM_INFINITY)
            {
                // Writes past the limit fail with EFBIG, as on a full disk.
                signal(SIGXFSZ, SIG_IGN);
                struct rlimit limit = {options.fileSizeLimit, options.fileSizeLimit};
                setrlimit(RLIMIT_FSIZE, &limit);
            }
            execve(argv[0], argv.data(), envp.data());
            _exit(127);
        }
        close(err);
        close(out);
    }
    ~CProgram()
    {
        if (m_pid > 0 && !m_done)
        {
            kill(m_pid, SIGKILL);
            Wait(10000);
        }
        std::error_code ignored;
        if (!m_runtime.empty())
            std::filesystem::remove_all(m_runtime, ignored);
    }
    CProgram(const CProgram&) = delete;
    CProgram& operator=(const CProgram&) = delete;

    bool Started() const { return m_pid > 0; }
    bool Alive()
    {
        if (m_done)
            return false;
        int status;
        pid_t got = waitpid(m_pid, &status, WNOHANG);
        if (got == m_pid)
        {
            m_done = true;
            m_status = status;
            return false;
        }
        return true;
    }
    // Waits up to the time-out; true when the program ended.
    bool Wait(int milliseconds)
    {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        while (Alive())
        {
            if (std::chrono::steady_clock::now() > end)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }
    // Stays alive for the given time; false when it ended before.
    bool StaysAlive(int milliseconds)
    {
        return !Wait(milliseconds);
    }
    // Waits until one of the program's threads bears that name.
    bool WaitForThread(const std::string& name, int milliseconds)
    {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        const std::string tasks = "/proc/" + std::to_string(m_pid) + "/task";
        while (Alive() && std::chrono::steady_clock::now() < end)
        {
            std::error_code ignored;
            for (const auto& task : std::filesystem::directory_iterator(tasks, ignored))
                if (ReadFile(task.path().string() + "/comm") == name + "\n")
                    return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }
    void Signal(int signal) { kill(m_pid, signal); }
    // The desktop's request to quit (SIGTERM, as a session's end sends it), then the wait.
    bool Quit(int milliseconds = 30000)
    {
        Signal(SIGTERM);
        return Wait(milliseconds);
    }
    bool Exited() const { return m_done && WIFEXITED(m_status); }
    int ExitStatus() const { return m_done && WIFEXITED(m_status) ? WEXITSTATUS(m_status) : -1; }
    std::string Stderr() const { return ReadFile(m_stderrPath); }
    std::vector<std::string> StderrLines() const { return Lines(Stderr()); }
    std::string Stdout() const { return ReadFile(m_stdoutPath); }

private:
    std::string m_stderrPath;
    std::string m_stdoutPath;
    std::string m_runtime;
    pid_t m_pid = -1;
    bool m_done = false;
    int m_status = 0;
};

// A player's registry: own settings and one record. SOUND_VOLUME is missing,
// so the program stores its default and has something to save.
inline const char kRegistryLackingAVolume[] =
    "REGEDIT4\n\n"
    "[HKEY_CURRENT_USER\\Software]\n\n"
    "[HKEY_CURRENT_USER\\Software\\Velmora]\n\n"
    "[HKEY_CURRENT_USER\\Software\\Velmora\\Orbisk]\n"
    "\"SOUND_ONOFF\"=dword:00000001\n"
    "\"MUSIC_ONOFF\"=dword:00000000\n"
    "\"MUSIC_VOLUME\"=dword:00000011\n\n"
    "[HKEY_CURRENT_USER\\Software\\Velmora\\Orbisk\\Tournaments]\n\n"
    "[HKEY_CURRENT_USER\\Software\\Velmora\\Orbisk\\Tournaments\\0]\n\n"
    "[HKEY_CURRENT_USER\\Software\\Velmora\\Orbisk\\Tournaments\\0\\0]\n"
    "\"PLAYER_NAME\"=\"Ann\"\n"
    "\"RECORD_SCORE\"=dword:00000456\n"
    "\"RECORD_FINISH_DATE\"=dword:01a2b3c4\n";

inline std::string Describe(const CProgram& p)
{
    return "exit status " + std::to_string(p.ExitStatus()) + ", standard error:\n" + p.Stderr();
}

// Lets the program run into its opening, then asks it to quit; it must end
// within quitMs (a game thread that hangs keeps it from ending) with 0.
inline void RunAWhileAndQuit(CProgram& p, int quitMs = 30000)
{
    ASSERT_TRUE(p.Started());
    ASSERT_TRUE(p.StaysAlive(1500)) << Describe(p);
    ASSERT_TRUE(p.Quit(quitMs)) << "did not end within " << quitMs << " ms of SIGTERM";
    ASSERT_TRUE(p.Exited()) << Describe(p);
    EXPECT_EQ(p.ExitStatus(), 0) << Describe(p);
}

}  // namespace faults
