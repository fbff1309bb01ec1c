// The growable array, wide strings and string lists.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "support/GrowArray.h"
#include "support/WideString.h"

namespace
{
// Exercises CGrowArray's growth, shifting and search, then CWideString's copying, searching,
// cutting, number conversion and splitting. Text copies a CWideString into a std::u16string so
// that gtest compares characters instead of addresses, and Pieces does the same for a whole
// CStringList. The tests share no objects, so their order does not matter.
std::u16string Text(const CWideString& s)
{
    return std::u16string(s.CStr());
}

// Split hands over a heap list that the caller must delete. Each piece is copied out first, so the
// result does not depend on the list's memory.
std::vector<std::u16string> Pieces(const CWideString& s, const WCHAR* separators)
{
    std::vector<std::u16string> pieces;
    CStringList* list = s.Split(separators);
    // EXPECT, not ASSERT: gtest's fatal assertions return without a value and so do not compile in
    // a function that returns a vector.
    EXPECT_NE(list, nullptr);
    if (!list)
        return pieces;
    for (int i = 0; i < list->Count(); ++i)
        pieces.push_back((*list)[i]->CStr());
    delete list;
    return pieces;
}
}  // namespace

TEST(GrowArray, GrowsInStepsOfTwentyAndKeepsOrder)
{
    CGrowArray<int> a;
    for (int i = 0; i < 20; ++i)
        ASSERT_TRUE(a.Add(i));
    // Twenty elements fill the first step exactly; only the 21st forces the next one.
    EXPECT_EQ(a.Capacity(), 20);
    ASSERT_TRUE(a.Add(20));
    EXPECT_EQ(a.Capacity(), 40);
    ASSERT_EQ(a.Count(), 21);
    for (int i = 0; i < 21; ++i)
        EXPECT_EQ(a[i], i);
}

TEST(GrowArray, InsertShiftsUpRemoveShiftsDown)
{
    CGrowArray<int> a;
    a.Add(1);
    a.Add(3);
    // From {1, 3} the inserts give {1, 2, 3}, then {0, 1, 2, 3}. Index 4 then equals Count and
    // appends, so every value ends up equal to its index.
    ASSERT_TRUE(a.InsertAt(1, 2));
    ASSERT_TRUE(a.InsertAt(0, 0));
    ASSERT_TRUE(a.InsertAt(4, 4));
    EXPECT_FALSE(a.InsertAt(6, 9));
    EXPECT_FALSE(a.InsertAt(-1, 9));
    ASSERT_EQ(a.Count(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(a[i], i);

    ASSERT_TRUE(a.RemoveAt(0));
    // Four elements, {1, 2, 3, 4}, are left, so index 4 is one past the end and nothing is
    // removed.
    EXPECT_FALSE(a.RemoveAt(4));
    EXPECT_FALSE(a.RemoveAt(-1));
    EXPECT_EQ(a.Count(), 4);
    EXPECT_EQ(a[0], 1);
    EXPECT_EQ(a[3], 4);
    // Outside the range Get answers 0 for an int array, so its result alone cannot tell a stored 0
    // from a bad index.
    EXPECT_EQ(a.Get(4), 0);
    EXPECT_EQ(a.Get(-1), 0);
}

TEST(GrowArray, RemoveTakesTheFirstOccurrenceAndReportsIt)
{
    CGrowArray<int> a;
    for (int v : {5, 7, 5, 9})
        a.Add(v);
    EXPECT_TRUE(a.Remove(5));
    ASSERT_EQ(a.Count(), 3);
    EXPECT_EQ(a[0], 7);
    EXPECT_EQ(a[1], 5);
    EXPECT_FALSE(a.Remove(42));
    EXPECT_EQ(a.Count(), 3);
    EXPECT_EQ(a.IndexOf(9), 2);
    EXPECT_EQ(a.IndexOf(42), -1);
}

TEST(WideString, ValueSemantics)
{
    CWideString empty;
    EXPECT_NE(empty.CStr(), nullptr);
    EXPECT_EQ(empty.Length(), 0);
    EXPECT_EQ(Text(CWideString(nullptr)), u"");

    CWideString a(u"planet");
    CWideString b(a);
    // Separate buffers are what lets b grow below without changing a.
    EXPECT_NE(a.CStr(), b.CStr());
    b.Append(u"s");
    EXPECT_EQ(Text(a), u"planet");
    EXPECT_EQ(Text(b), u"planets");

    a = a;   // self-assignment keeps the text
    EXPECT_EQ(Text(a), u"planet");
    a = a.CStr();   // from its own characters
    EXPECT_EQ(Text(a), u"planet");
    // Source and destination are the same object, so the old characters must still be readable
    // while the longer text is built.
    a.Append(a);
    EXPECT_EQ(Text(a), u"planetplanet");

    EXPECT_EQ(Text(CWideString::Concat(CWideString(u"ab"), CWideString(u"cd"))), u"abcd");
    EXPECT_TRUE(CWideString::Equals(CWideString(u"Abc"), CWideString(u"Abc")));
    EXPECT_FALSE(CWideString::Equals(CWideString(u"Abc"), CWideString(u"abc")));
    EXPECT_FALSE(CWideString::Equals(CWideString(u"Ab"), CWideString(u"Abc")));
    EXPECT_TRUE(CWideString::Equals(CWideString(), u""));
}

TEST(WideString, Searches)
{
    CWideString s(u"a,b;;c");
    EXPECT_EQ(s.FindChar(u'a', 0), 0);
    EXPECT_EQ(s.FindChar(u'a', 1), -1);   // only before start
    EXPECT_EQ(s.FindChar(u'c', 2), 5);
    EXPECT_EQ(s.FindChar(u'z', 0), -1);
    // The indices are a=0, comma=1, b=2, semicolons=3 and 4, c=5. Starting at 2 passes the comma
    // and finds the semicolon at 3.
    EXPECT_EQ(s.FindAnyOf(u";,", 2), 3);
    EXPECT_EQ(s.FindAnyOf(u"xyz", 0), -1);
    EXPECT_EQ(s.SkipAnyOf(u";", 3), 5);
    EXPECT_EQ(s.SkipAnyOf(u"a,b;c", 0), 6);   // all in set: the length
    EXPECT_EQ(s.SkipAnyOf(u";", 0), 0);
    EXPECT_EQ(s.FindChar(u'a', 99), -1);
}

TEST(WideString, CutsAndNumbers)
{
    CWideString four(u"abcd");
    struct Case
    {
        // A count of 0 means up to the end, so {2, 0} gives "cd"; Left(0) below gives an empty
        // text instead. A count that is too large is cut to what remains, and a start at or past
        // the end gives an empty text.
        int start, count;
        const char16_t* want;
    } cases[] = {
        {2, 0, u"cd"}, {2, 10, u"cd"}, {0, 2, u"ab"}, {1, 1, u"b"}, {4, 0, u""}, {9, 1, u""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Text(four.Substring(c.start, c.count)), c.want) << c.start << "," << c.count;

    EXPECT_EQ(Text(four.Left(0)), u"");
    EXPECT_EQ(Text(four.Left(3)), u"abc");
    EXPECT_EQ(Text(four.Left(10)), u"abcd");

    EXPECT_EQ(Text(CWideString::FromInt(-5)), u"-5");
    EXPECT_EQ(Text(CWideString::FromInt(0)), u"0");
    // Written as a subtraction because 2147483648 does not fit an int. This value has no positive
    // int counterpart, so plain negation would overflow.
    EXPECT_EQ(Text(CWideString::FromInt(-2147483647 - 1)), u"-2147483648");
    EXPECT_EQ(Text(CWideString::FromAnsi("+42")), u"+42");
    EXPECT_EQ(Text(CWideString::FromAnsi(nullptr)), u"");
}

TEST(WideString, SplitPieces)
{
    using P = std::vector<std::u16string>;
    struct Case
    {
        // A run of separators cuts once and leading ones are skipped, but a trailing one leaves an
        // empty last piece. An empty text gives one empty piece, not an empty list.
        const char16_t* text;
        const char16_t* separators;
        P want;
    } cases[] = {
        {u"two  words", u" ", P{u"two", u"words"}},
        {u"two words ", u" ", P{u"two", u"words", u""}},
        {u"", u" ", P{u""}},
        {u"  lead", u" ", P{u"lead"}},
        {u"a\nb\r\tc", u"\n\r\t", P{u"a", u"b", u"c"}},
        {u"solo", u" ", P{u"solo"}},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(Pieces(CWideString(cases[i].text), cases[i].separators), cases[i].want) << "case " << i;
}
