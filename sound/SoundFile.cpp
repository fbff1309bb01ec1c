#include "sound/SoundFile.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{
// File names reach the C library as UTF-8; unpaired surrogates become U+FFFD.
std::string ToUtf8(LPCWSTR text)
{
    std::string out;
    for (size_t i = 0; text[i]; ++i)
    {
        uint32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF)
        {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        }
        else if (c >= 0xD800 && c <= 0xDFFF)
        {
            c = 0xFFFD;
        }
        if (c < 0x80)
        {
            out += (char)c;
        }
        else if (c < 0x800)
        {
            out += (char)(0xC0 | (c >> 6));
            out += (char)(0x80 | (c & 0x3F));
        }
        else if (c < 0x10000)
        {
            out += (char)(0xE0 | (c >> 12));
            out += (char)(0x80 | ((c >> 6) & 0x3F));
            out += (char)(0x80 | (c & 0x3F));
        }
        else
        {
            out += (char)(0xF0 | (c >> 18));
            out += (char)(0x80 | ((c >> 12) & 0x3F));
            out += (char)(0x80 | ((c >> 6) & 0x3F));
            out += (char)(0x80 | (c & 0x3F));
        }
    }
    return out;
}
} // namespace

bool ReadWholeFile(LPCWSTR path, BYTE** bytes, DWORD* size)
{
    *bytes = nullptr;
    *size = 0;
    FILE* file = std::fopen(ToUtf8(path).c_str(), "rb");
    if (!file)
        return false;
    bool ok = false;
    if (std::fseek(file, 0, SEEK_END) == 0)
    {
        long length = std::ftell(file);
        if (length > 0 && (unsigned long)length <= 0xFFFFFFFFul && std::fseek(file, 0, SEEK_SET) == 0)
        {
            BYTE* data = static_cast<BYTE*>(std::malloc((size_t)length));
            if (data && std::fread(data, 1, (size_t)length, file) == (size_t)length)
            {
                *bytes = data;
                *size = (DWORD)length;
                ok = true;
            }
            else
            {
                std::free(data);
            }
        }
    }
    std::fclose(file);
    return ok;
}
