/*
 * Keeps each text in one zero-terminated heap block and builds changed or joined strings by
 * filling a fresh block. Allocate does the copying, and the AdoptTag constructor takes over a
 * finished block without a second copy. Moved-from strings, and strings for which memory ran out,
 * point at one shared static empty block instead. Blocks are therefore released only through
 * FreeText, which leaves that shared one alone. No length is stored, so every length is counted
 * afresh up to the terminator.
 */
#include "support/WideString.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace
{
// Shared by any number of strings at once, so nothing may write a character into it.
WCHAR g_emptyText[1] = {0};

// Null counts as length 0, which lets callers hand a null text straight to Allocate.
int TextLength(const WCHAR* text)
{
    int n = 0;
    if (text)
        while (text[n])
            ++n;
    return n;
}

// A null set contains nothing, so Split(nullptr) finds no separator and returns the whole text as
// one piece.
bool InSet(WCHAR c, const WCHAR* set)
{
    if (!set)
        return false;
    for (; *set; ++set)
        if (*set == c)
            return true;
    return false;
}
}  // namespace

// A block of lengthA + lengthB + 1 characters holding a then b. When memory
// runs out the shared empty block stands in, so the text is never null.
WCHAR* CWideString::Allocate(const WCHAR* a, int lengthA, const WCHAR* b, int lengthB)
{
    WCHAR* block = static_cast<WCHAR*>(std::malloc(sizeof(WCHAR) * ((size_t)lengthA + (size_t)lengthB + 1)));
    if (!block)
        return g_emptyText;
    // The length checks keep a null source away from memcpy, which must not be given one.
    if (lengthA > 0)
        std::memcpy(block, a, sizeof(WCHAR) * (size_t)lengthA);
    if (lengthB > 0)
        std::memcpy(block + lengthA, b, sizeof(WCHAR) * (size_t)lengthB);
    block[lengthA + lengthB] = 0;
    return block;
}

static void FreeText(WCHAR* text)
{
    // The empty block is a static array, not from malloc, so passing it to free would be
    // undefined.
    if (text != g_emptyText)
        std::free(text);
}

CWideString::CWideString() : m_text(Allocate(nullptr, 0, nullptr, 0)) {}

CWideString::CWideString(const WCHAR* text) : m_text(Allocate(text, TextLength(text), nullptr, 0)) {}

CWideString::CWideString(const CWideString& other) : m_text(Allocate(other.m_text, other.Length(), nullptr, 0)) {}

CWideString::CWideString(CWideString&& other) noexcept : m_text(other.m_text)
{
    // The source stays a valid empty string, and its destructor then has nothing to free.
    other.m_text = g_emptyText;
}

CWideString::~CWideString()
{
    FreeText(m_text);
}

CWideString& CWideString::operator=(const CWideString& other)
{
    if (this != &other)
        *this = other.m_text;
    return *this;
}

CWideString& CWideString::operator=(CWideString&& other) noexcept
{
    // Without this check a move onto itself would free the text and leave the string empty.
    if (this != &other)
    {
        FreeText(m_text);
        m_text = other.m_text;
        other.m_text = g_emptyText;
    }
    return *this;
}

CWideString& CWideString::operator=(const WCHAR* text)
{
    // The new block is made before the old one goes, so a text that points
    // into this string is copied safely.
    WCHAR* block = Allocate(text, TextLength(text), nullptr, 0);
    FreeText(m_text);
    m_text = block;
    return *this;
}

CWideString& CWideString::Append(const CWideString& other)
{
    return Append(other.m_text);
}

CWideString& CWideString::Append(const WCHAR* other)
{
    // The old block is still alive while it is copied, so a string can be appended to itself: "ab"
    // becomes "abab".
    WCHAR* block = Allocate(m_text, Length(), other, TextLength(other));
    FreeText(m_text);
    m_text = block;
    return *this;
}

CWideString CWideString::Concat(const CWideString& a, const CWideString& b)
{
    return CWideString(AdoptTag{}, Allocate(a.m_text, a.Length(), b.m_text, b.Length()));
}

int CWideString::Length() const
{
    return TextLength(m_text);
}

bool CWideString::Equals(const CWideString& a, const CWideString& b)
{
    return Equals(a, b.m_text);
}

bool CWideString::Equals(const CWideString& a, const WCHAR* b)
{
    if (!b)
        b = g_emptyText;
    const WCHAR* p = a.m_text;
    // The loop stops at the first difference or at the end of a, so the last comparison decides:
    // "ab" against "abc" stops at 0 and 'c', which differ.
    while (*p && *p == *b)
    {
        ++p;
        ++b;
    }
    return *p == *b;
}

int CWideString::FindChar(WCHAR c, int start) const
{
    int length = Length();
    for (int i = start < 0 ? 0 : start; i < length; ++i)
        if (m_text[i] == c)
            return i;
    return -1;
}

int CWideString::FindAnyOf(const WCHAR* set, int start) const
{
    int length = Length();
    for (int i = start < 0 ? 0 : start; i < length; ++i)
        if (InSet(m_text[i], set))
            return i;
    return -1;
}

int CWideString::SkipAnyOf(const WCHAR* set, int start) const
{
    int length = Length();
    int i = start < 0 ? 0 : start;
    // A start past the end gives the length, so the result stays within 0..length and Split can
    // use it as an index.
    if (i > length)
        return length;
    while (i < length && InSet(m_text[i], set))
        ++i;
    return i;
}

CWideString CWideString::Substring(int start, int count) const
{
    int length = Length();
    if (start < 0)
        start = 0;
    if (start >= length)
        return CWideString();
    int remaining = length - start;
    // For "hello", Substring(3, 9) has 2 characters remaining, so count drops to 2 and the result
    // is "lo".
    if (count <= 0 || count > remaining)
        count = remaining;
    return CWideString(AdoptTag{}, Allocate(m_text + start, count, nullptr, 0));
}

CWideString CWideString::Left(int n) const
{
    if (n <= 0)
        return CWideString();
    int length = Length();
    return CWideString(AdoptTag{}, Allocate(m_text, n < length ? n : length, nullptr, 0));
}

CWideString CWideString::FromInt(int n)
{
    // The longest int, -2147483648, takes 11 characters and a terminator.
    char digits[16];
    std::snprintf(digits, sizeof digits, "%i", n);
    return FromAnsi(digits);
}

CWideString CWideString::FromAnsi(const char* bytes)
{
    size_t length = bytes ? std::strlen(bytes) : 0;
    WCHAR* block = static_cast<WCHAR*>(std::malloc(sizeof(WCHAR) * (length + 1)));
    if (!block)
        return CWideString();
    // Going through unsigned char keeps byte 0xE9 as 0x00E9; a signed char would be widened to
    // 0xFFE9.
    for (size_t i = 0; i < length; ++i)
        block[i] = (WCHAR)(unsigned char)bytes[i];
    block[length] = 0;
    return CWideString(AdoptTag{}, block);
}

CStringList* CWideString::Split(const WCHAR* separators) const
{
    CStringList* list = new (std::nothrow) CStringList;
    if (!list)
        return nullptr;
    int a = 0;
    for (;;)
    {
        // With ";" as separator, ";a;;b" gives b = 1, a = 2 and the piece "a", then b = 4, a = -1
        // and the last piece "b".
        int b = SkipAnyOf(separators, a);
        a = FindAnyOf(separators, b);
        // When a separator is found, a is greater than b, because the character at b is not one.
        // The count is thus never 0, which Substring would read as "up to the end".
        CWideString* piece = new (std::nothrow) CWideString(a == -1 ? Substring(b, 0) : Substring(b, a - b));
        if (!piece || !list->Add(piece))
        {
            // The failed piece is not in the list, so it is deleted on its own; deleting the list
            // frees the pieces added before it.
            delete piece;
            delete list;
            return nullptr;
        }
        if (a == -1)
            return list;
    }
}
