// The real program as a child process: started with an environment of the
// test's choice, its standard error kept in a file, stopped by a signal or
// waited for with a time-out.
#pragma once

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace faults {

inline std::string Scratch(const std::string& name)
{
    const char* base = std::getenv("ORBISK_SCRATCH");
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

class CProgram
{
public:
    struct Options
    {
        std::map<std::string, std::string> set;   // environment values set (or replaced)
        std::vector<std::string> unset;           // environment values removed
        std::vector<std::string> args;            // command-line arguments after the program's name
        rlim_t fileSizeLimit = RLIM_INFINITY;     // largest file the program may write
    };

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
        std::vector<std::string> words = {binary};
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

}  // namespace faults
