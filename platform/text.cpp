// UTF-16 <-> UTF-8 at the edges (titles, paths, the registry file) and the
// case folding of names.

#include "platform/internal.h"

#include <cstring>

namespace platform_detail
{

std::string ToUtf8(const char16_t* text, size_t length)
{
    std::string out;
    out.reserve(length);
    for (size_t i = 0; i < length; ++i)
    {
        uint32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < length && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF)
        {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        }
        else if (c >= 0xD800 && c <= 0xDFFF)
        {
            c = 0xFFFD; // a lone surrogate has no UTF-8 form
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

std::string ToUtf8(const char16_t* text)
{
    if (!text)
        return std::string();
    size_t length = 0;
    while (text[length])
        ++length;
    return ToUtf8(text, length);
}

std::u16string FromUtf8(const std::string& text)
{
    // Malformed sequences become U+FFFD; callers that must reject them decode
    // for themselves.
    std::u16string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size())
    {
        unsigned char b = (unsigned char)text[i];
        uint32_t c;
        int extra;
        if (b < 0x80)
        {
            c = b;
            extra = 0;
        }
        else if ((b & 0xE0) == 0xC0)
        {
            c = b & 0x1F;
            extra = 1;
        }
        else if ((b & 0xF0) == 0xE0)
        {
            c = b & 0x0F;
            extra = 2;
        }
        else if ((b & 0xF8) == 0xF0)
        {
            c = b & 0x07;
            extra = 3;
        }
        else
        {
            out += u'\xFFFD';
            ++i;
            continue;
        }
        if (extra > 0 && i + (size_t)extra >= text.size())
        {
            out += u'\xFFFD';
            break;
        }
        bool ok = true;
        for (int k = 1; k <= extra; ++k)
        {
            unsigned char n = (unsigned char)text[i + k];
            if ((n & 0xC0) != 0x80)
            {
                ok = false;
                break;
            }
            c = (c << 6) | (n & 0x3F);
        }
        static const uint32_t kMin[4] = {0, 0x80, 0x800, 0x10000};
        if (!ok || c < kMin[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        {
            out += u'\xFFFD';
            ++i;
            continue;
        }
        i += (size_t)extra + 1;
        if (c >= 0x10000)
        {
            c -= 0x10000;
            out += (char16_t)(0xD800 + (c >> 10));
            out += (char16_t)(0xDC00 + (c & 0x3FF));
        }
        else
        {
            out += (char16_t)c;
        }
    }
    return out;
}

char16_t FoldCase(char16_t c)
{
    if (c >= u'a' && c <= u'z')
        return (char16_t)(c - 32);
    if (c < 0x80)
        return c;
    // Latin-1 letters (not the division sign), Greek and Cyrillic basics.
    if ((c >= 0xE0 && c <= 0xFE && c != 0xF7) || (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2) ||
        (c >= 0x430 && c <= 0x44F))
        return (char16_t)(c - 32);
    if (c >= 0x450 && c <= 0x45F)
        return (char16_t)(c - 80);
    if (c >= 0x100 && c <= 0x17F && (c & 1) && c != 0x131 && c != 0x138 && c != 0x149 && c != 0x17F &&
        !(c >= 0x139 && c <= 0x148))
        return (char16_t)(c - 1);
    if (c >= 0x139 && c <= 0x148 && !(c & 1))
        return (char16_t)(c - 1);
    return c;
}

bool NamesEqual(const std::u16string& a, const std::u16string& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (FoldCase(a[i]) != FoldCase(b[i]))
            return false;
    return true;
}

} // namespace platform_detail

int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR wide, int wideLength, LPSTR bytes, int bytesMax,
                        LPCSTR defaultChar, BOOL* usedDefault)
{
    (void)flags;
    (void)defaultChar;
    if (usedDefault)
        *usedDefault = FALSE;
    if (codePage != CP_UTF8 || !wide || wideLength < -1 || bytesMax < 0)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::string out;
    if (wideLength == -1)
        out = platform_detail::ToUtf8(wide) + '\0';   // the terminator is counted too
    else
        out = platform_detail::ToUtf8(wide, (size_t)wideLength);
    if (bytesMax == 0)
        return (int)out.size();
    if ((size_t)bytesMax < out.size())
    {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::memcpy(bytes, out.data(), out.size());
    return (int)out.size();
}
