// The fuzz input as the player's registry file: a fixed header that opens the
// key under test, then the input's bytes. Files the registry would refuse are
// kept aside by it, so only readable ones are handed over.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/registry_file.h"
#include "platform/testcontrol.h"

namespace fuzzinput {

inline std::string& FilePath()
{
    static std::string path;
    return path;
}

inline void RemoveFile()
{
    std::remove(FilePath().c_str());
}

// False when the registry would not read the text, or it cannot be written.
inline bool UseRegistryText(const char* name, const char* header, const uint8_t* data, size_t size)
{
    if (FilePath().empty())
    {
        FilePath() = "/tmp/" + std::string(name) + "_" + std::to_string(getpid()) + ".reg";
        std::atexit(RemoveFile);
    }
    std::string text = std::string(header) + std::string(reinterpret_cast<const char*>(data), size);
    platform_detail::RegNode root;
    std::string error;
    if (!platform_detail::ParseRegistryText(text, &root, &error))
        return false;
    FILE* f = std::fopen(FilePath().c_str(), "wb");
    if (!f)
        return false;
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
    TestRegistryUseFile(FilePath());
    return true;
}

}  // namespace fuzzinput
