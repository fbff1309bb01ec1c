// Writing PCM WAV files for the sound tools.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <unistd.h>

// Writes a canonical PCM WAVE file (format chunk, then data). False when the
// file cannot be written.
inline bool WriteWavFile(const std::string& path, const std::vector<uint8_t>& data, uint32_t rate,
                         int channels, int bits)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    std::vector<uint8_t> header;
    auto put16 = [&](uint32_t v) {
        header.push_back((uint8_t)v);
        header.push_back((uint8_t)(v >> 8));
    };
    auto put32 = [&](uint32_t v) {
        put16(v & 0xFFFF);
        put16(v >> 16);
    };
    auto tag = [&](const char* t) { header.insert(header.end(), t, t + 4); };
    uint32_t blockAlign = (uint32_t)(channels * bits / 8);
    tag("RIFF");
    put32(36 + (uint32_t)data.size());
    tag("WAVE");
    tag("fmt ");
    put32(16);
    put16(1);
    put16((uint32_t)channels);
    put32(rate);
    put32(rate * blockAlign);
    put16(blockAlign);
    put16((uint32_t)bits);
    tag("data");
    put32((uint32_t)data.size());
    bool ok = std::fwrite(header.data(), 1, header.size(), file) == header.size() &&
              std::fwrite(data.data(), 1, data.size(), file) == data.size();
    ok = std::fclose(file) == 0 && ok;
    return ok;
}

// An absolute path for a name given on the command line (the program's
// loaders place relative names after the executable's folder).
inline std::u16string AbsoluteWidePath(const std::string& name)
{
    std::string path = name;
    if (path.empty() || path[0] != '/')
    {
        char* cwd = getcwd(nullptr, 0);
        if (cwd)
        {
            path = std::string(cwd) + "/" + name;
            free(cwd);
        }
    }
    std::u16string wide;
    // Names are taken byte by byte as UTF-8 and turned into UTF-16.
    for (size_t i = 0; i < path.size();)
    {
        unsigned char c = (unsigned char)path[i];
        uint32_t code = c;
        int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        if (extra)
            code = c & (0x3F >> extra);
        for (int k = 1; k <= extra && i + (size_t)k < path.size(); ++k)
            code = (code << 6) | ((unsigned char)path[i + (size_t)k] & 0x3F);
        i += (size_t)extra + 1;
        if (code >= 0x10000)
        {
            code -= 0x10000;
            wide += (char16_t)(0xD800 + (code >> 10));
            wide += (char16_t)(0xDC00 + (code & 0x3FF));
        }
        else
        {
            wide += (char16_t)code;
        }
    }
    return wide;
}
