// UTF-8 and UTF-16, both ways: the one decoder and the one encoder behind the
// platform's edges (titles, paths, the registry file) and the build's tools.
// Header only and free of the rest of the platform, so that a tool that runs
// while the program builds can use it too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace utf8
{

enum class Step
{
    Ok,        // one code point read
    Malformed, // not a well-formed sequence (overlong, surrogate, above U+10FFFF, bad byte)
    Cut        // a lead byte whose sequence runs past the end
};

// Reads the code point that starts at text[pos] (pos < end); on Ok, *code is
// it and *length the bytes it takes.
inline Step DecodeOne(const char* text, size_t pos, size_t end, uint32_t* code, size_t* length)
{
    const unsigned char lead = (unsigned char)text[pos];
    uint32_t c;
    size_t extra;
    if (lead < 0x80)
    {
        *code = lead;
        *length = 1;
        return Step::Ok;
    }
    if ((lead & 0xE0) == 0xC0)
    {
        c = lead & 0x1F;
        extra = 1;
    }
    else if ((lead & 0xF0) == 0xE0)
    {
        c = lead & 0x0F;
        extra = 2;
    }
    else if ((lead & 0xF8) == 0xF0)
    {
        c = lead & 0x07;
        extra = 3;
    }
    else
    {
        return Step::Malformed;
    }
    if (end - pos <= extra)
        return Step::Cut;
    for (size_t k = 1; k <= extra; ++k)
    {
        const unsigned char next = (unsigned char)text[pos + k];
        if ((next & 0xC0) != 0x80)
            return Step::Malformed;
        c = (c << 6) | (next & 0x3F);
    }
    static const uint32_t kSmallest[4] = {0, 0x80, 0x800, 0x10000};
    if (c < kSmallest[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return Step::Malformed;
    *code = c;
    *length = extra + 1;
    return Step::Ok;
}

// Appends a code point (at most U+10FFFF, no surrogate) as UTF-16.
inline void AppendUtf16(uint32_t code, std::u16string* out)
{
    if (code >= 0x10000)
    {
        code -= 0x10000;
        out->push_back((char16_t)(0xD800 + (code >> 10)));
        out->push_back((char16_t)(0xDC00 + (code & 0x3FF)));
    }
    else
    {
        out->push_back((char16_t)code);
    }
}

// Strict decoding of text[0, length): false on any malformed or cut sequence.
inline bool ToUtf16(const char* text, size_t length, std::u16string* out)
{
    out->clear();
    out->reserve(length);
    size_t pos = 0;
    while (pos < length)
    {
        uint32_t code;
        size_t used;
        if (DecodeOne(text, pos, length, &code, &used) != Step::Ok)
            return false;
        AppendUtf16(code, out);
        pos += used;
    }
    return true;
}

// Forgiving decoding: a malformed sequence becomes U+FFFD and decoding goes on
// with the next byte; a sequence cut by the end becomes one U+FFFD.
inline std::u16string ToUtf16Replacing(const char* text, size_t length)
{
    std::u16string out;
    out.reserve(length);
    size_t pos = 0;
    while (pos < length)
    {
        uint32_t code;
        size_t used;
        const Step step = DecodeOne(text, pos, length, &code, &used);
        if (step == Step::Cut)
        {
            out.push_back(u'\xFFFD');
            break;
        }
        if (step == Step::Malformed)
        {
            out.push_back(u'\xFFFD');
            ++pos;
            continue;
        }
        AppendUtf16(code, &out);
        pos += used;
    }
    return out;
}

// Whether every surrogate of text[0, length) is one of a pair.
inline bool ValidUtf16(const char16_t* text, size_t length)
{
    for (size_t i = 0; i < length; ++i)
    {
        const char16_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF)
        {
            if (i + 1 >= length || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF)
                return false;
            ++i;
        }
        else if (c >= 0xDC00 && c <= 0xDFFF)
        {
            return false;
        }
    }
    return true;
}

// UTF-8 of text[0, length); a lone surrogate, which has no UTF-8 form,
// becomes U+FFFD.
inline std::string FromUtf16(const char16_t* text, size_t length)
{
    std::string out;
    out.reserve(length);
    for (size_t i = 0; i < length; ++i)
    {
        uint32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < length && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF)
        {
            c = 0x10000 + ((c - 0xD800) << 10) + (uint32_t)(text[i + 1] - 0xDC00);
            ++i;
        }
        else if (c >= 0xD800 && c <= 0xDFFF)
        {
            c = 0xFFFD;
        }
        if (c < 0x80)
        {
            out.push_back((char)c);
        }
        else if (c < 0x800)
        {
            out.push_back((char)(0xC0 | (c >> 6)));
            out.push_back((char)(0x80 | (c & 0x3F)));
        }
        else if (c < 0x10000)
        {
            out.push_back((char)(0xE0 | (c >> 12)));
            out.push_back((char)(0x80 | ((c >> 6) & 0x3F)));
            out.push_back((char)(0x80 | (c & 0x3F)));
        }
        else
        {
            out.push_back((char)(0xF0 | (c >> 18)));
            out.push_back((char)(0x80 | ((c >> 12) & 0x3F)));
            out.push_back((char)(0x80 | ((c >> 6) & 0x3F)));
            out.push_back((char)(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

} // namespace utf8
