// UTF-16 <-> UTF-8 at the edges (titles, paths, the registry file) and the
// case folding of names.

#include "platform/internal.h"
#include "platform/utf8.h"

#include <cstring>

namespace platform_detail
{

std::string ToUtf8(const char16_t* text, size_t length)
{
    return utf8::FromUtf16(text, length);
}

// A null pointer gives an empty string. The length is counted up to the first zero, so text
// holding zeros needs the overload that takes a length.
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
    // strictly for themselves.
    return utf8::ToUtf16Replacing(text.data(), text.size());
}

// Folds one UTF-16 unit to its capital and always gives back one unit, so folding never changes a
// text's length; surrogate halves pass through unchanged.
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
    // These small letters lie 80 above their capitals, not 32: 0x451 becomes 0x401.
    if (c >= 0x450 && c <= 0x45F)
        return (char16_t)(c - 80);
    if (c >= 0x100 && c <= 0x17F && (c & 1) && c != 0x131 && c != 0x138 && c != 0x149 && c != 0x17F &&
        !(c >= 0x139 && c <= 0x148))
        return (char16_t)(c - 1);
    // In this stretch the capitals are the odd codes: 0x13A becomes 0x139.
    if (c >= 0x139 && c <= 0x148 && !(c & 1))
        return (char16_t)(c - 1);
    return c;
}

bool NamesEqual(const std::u16string& a, const std::u16string& b)
{
    // Sound as an early exit only because FoldCase maps unit for unit.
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
    // Set before the checks, so the caller reads FALSE after a failure too.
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
    // A size query: bytes is not touched. "ab" with length -1 gives 3, with length 2 gives 2.
    if (bytesMax == 0)
        return (int)out.size();
    // Nothing is cut to fit. SetThreadDescription, with its 64 bytes, therefore fails for a name
    // of 64 ASCII letters, which needs 65.
    if ((size_t)bytesMax < out.size())
    {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::memcpy(bytes, out.data(), out.size());
    return (int)out.size();
}

// Returns 0 only for bad arguments; equal texts give CSTR_EQUAL, so the result must be compared
// with the CSTR_ values.
int CompareStringOrdinal(LPCWSTR a, int lengthA, LPCWSTR b, int lengthB, BOOL ignoreCase)
{
    if (!a || !b || lengthA < -1 || lengthB < -1)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // A given length is taken as it stands, so zeros inside the text are compared like other
    // characters; only -1 stops at the first zero.
    auto length = [](LPCWSTR text, int given) {
        if (given >= 0)
            return (size_t)given;
        size_t n = 0;
        while (text[n])
            ++n;
        return n;
    };
    const size_t countA = length(a, lengthA);
    const size_t countB = length(b, lengthB);
    for (size_t i = 0; i < countA && i < countB; ++i)
    {
        char16_t x = a[i], y = b[i];
        if (ignoreCase)
        {
            x = platform_detail::FoldCase(x);
            y = platform_detail::FoldCase(y);
        }
        // The order is that of the folded units: "_" (0x5F) comes before "a" (0x61), but after it
        // when case is ignored, as "a" is then 0x41.
        if (x != y)
            return x < y ? CSTR_LESS_THAN : CSTR_GREATER_THAN;
    }
    // One text is a prefix of the other here, so the shorter sorts first: "ab" before "abc".
    if (countA == countB)
        return CSTR_EQUAL;
    return countA < countB ? CSTR_LESS_THAN : CSTR_GREATER_THAN;
}
