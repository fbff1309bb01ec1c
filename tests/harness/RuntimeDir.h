// A private runtime folder for a test that opens a window: the program's
// single-instance lock and socket live in $XDG_RUNTIME_DIR, and tests of one
// executable that run side by side must not find each other's window.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include <sys/stat.h>

class CPrivateRuntimeDir
{
public:
    CPrivateRuntimeDir()
    {
        const char* old = std::getenv("XDG_RUNTIME_DIR");
        m_hadOld = old != nullptr;
        if (old)
            m_old = old;
        // Short, so that the socket's path fits its 108 bytes.
        char folder[] = "/tmp/orbisk-rt-XXXXXX";
        if (mkdtemp(folder))
        {
            chmod(folder, 0700);
            m_folder = folder;
            setenv("XDG_RUNTIME_DIR", folder, 1);
        }
    }
    ~CPrivateRuntimeDir()
    {
        if (m_hadOld)
            setenv("XDG_RUNTIME_DIR", m_old.c_str(), 1);
        else
            unsetenv("XDG_RUNTIME_DIR");
        if (!m_folder.empty())
        {
            std::error_code ignored;
            std::filesystem::remove_all(m_folder, ignored);
        }
    }
    CPrivateRuntimeDir(const CPrivateRuntimeDir&) = delete;
    CPrivateRuntimeDir& operator=(const CPrivateRuntimeDir&) = delete;

private:
    std::string m_folder;
    std::string m_old;
    bool m_hadOld = false;
};
