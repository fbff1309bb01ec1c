// CWideString: an owned, zero-terminated string of 16-bit characters with
// value semantics, and CStringList, a list of such strings that owns them.
//
// The character block is never null: the empty string owns a block that holds
// only the terminator. Every assignment frees the old block and allocates one
// of the exact size. Indexes and lengths count characters; searches give -1
// when nothing is found.
#pragma once

#include "platform/wintypes.h"
#include "support/GrowArray.h"

class CStringList;

class CWideString
{
public:
    CWideString();
    CWideString(const WCHAR* text);   // a copy of a zero-terminated text; null gives ""
    CWideString(const CWideString& other);
    CWideString(CWideString&& other) noexcept;
    ~CWideString();

    CWideString& operator=(const CWideString& other);
    CWideString& operator=(CWideString&& other) noexcept;
    CWideString& operator=(const WCHAR* text);

    // The characters, zero-terminated; never null.
    const WCHAR* CStr() const { return m_text; }
    WCHAR operator[](int index) const { return m_text[index]; }

    // this = this followed by other.
    CWideString& Append(const CWideString& other);
    CWideString& Append(const WCHAR* other);

    // A new string: a followed by b.
    static CWideString Concat(const CWideString& a, const CWideString& b);

    // Number of characters before the terminator.
    int Length() const;

    // Exact, case-sensitive comparison of the characters.
    static bool Equals(const CWideString& a, const CWideString& b);
    static bool Equals(const CWideString& a, const WCHAR* b);
    bool operator==(const CWideString& other) const { return Equals(*this, other); }

    // Index of the first c at or after start, or -1.
    int FindChar(WCHAR c, int start = 0) const;
    // Index of the first character at or after start that is in set, or -1.
    int FindAnyOf(const WCHAR* set, int start = 0) const;
    // Index of the first character at or after start that is not in set, or
    // the length when all of them are.
    int SkipAnyOf(const WCHAR* set, int start = 0) const;

    // count characters from start; count 0 means up to the end; count is cut
    // down to what remains after start.
    CWideString Substring(int start, int count = 0) const;
    // The first n characters (cut down to the length); n <= 0 gives "".
    CWideString Left(int n) const;

    // Decimal text of n ("%i").
    static CWideString FromInt(int n);
    // One character per byte of a zero-terminated 8-bit text; null gives "".
    static CWideString FromAnsi(const char* bytes);

    // Splits at any of the separators into a new list that the caller owns
    // (null only when memory runs out). Leading separators and runs of them
    // give no empty pieces, but the last piece is always there: a text that
    // ends in a separator gives an empty last piece, "" gives one empty piece.
    CStringList* Split(const WCHAR* separators) const;

private:
    struct AdoptTag
    {
    };
    CWideString(AdoptTag, WCHAR* adopted) : m_text(adopted) {}
    static WCHAR* Allocate(const WCHAR* a, int lengthA, const WCHAR* b, int lengthB);

    WCHAR* m_text;
};

// A list of strings that owns them: the strings still held are deleted with
// the list. Add takes ownership of a string created with new; RemoveAt hands
// the string back to the caller, who then owns it.
class CStringList : public CGrowArray<CWideString*>
{
public:
    CStringList() = default;
    ~CStringList() { DeleteAll(); }

    // Deletes every string held and empties the list.
    void DeleteAll()
    {
        for (int i = Count() - 1; i >= 0; --i)
            delete (*this)[i];
        Clear();
    }
};
