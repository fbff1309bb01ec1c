// The player's language: catalogue lookups with English, text by text, where
// the catalogue has nothing; the date order; the help rules' paragraphs.
#include <gtest/gtest.h>

#include <string>

#include "platform/windows.h"
#include "support/Helpers.h"
#include "support/Paragraphs.h"
#include "support/Translate.h"

namespace
{
// Checks text lookup, date format, the language setting and the joining of hand-broken rows into
// paragraphs. The Translate tests choose a language with SetLanguageForTesting against the
// catalogues in this directory, then query Tr, TrC, TrText or FormatDate. That choice outlasts a
// test, so the fixture sets "C" again after each one.
const char* const kLocale = ORBISK_TEST_LOCALEDIR;

// FILETIME counts units of 100 ns, and 600000000 of them make one minute, so the result is whole
// minutes since the start of 1601. The time of day stays zero: the stamp is midnight of the given
// date.
DWORD StampOf(WORD year, WORD month, WORD day)
{
    SYSTEMTIME time = {};
    time.wYear = year;
    time.wMonth = month;
    time.wDay = day;
    FILETIME file = {};
    EXPECT_TRUE(SystemTimeToFileTime(&time, &file));
    return (DWORD)((((uint64_t)file.dwHighDateTime << 32) | file.dwLowDateTime) / 600000000u);
}

class Translate : public ::testing::Test
{
protected:
    void TearDown() override { SetLanguageForTesting("C", kLocale); }
};
} // namespace

TEST_F(Translate, EnglishIsTheTextAsWrittenWhereNoCatalogueMatches)
{
    for (const char* language : {"C", "zz", "zz_ZZ:yy"})
    {
        SetLanguageForTesting(language, kLocale);
        const WCHAR* english = u"Score";
        // Both sides are pointers, so EXPECT_EQ compares addresses here; the texts compared by
        // content are wrapped in std::u16string.
        EXPECT_EQ(Tr(english), english) << language; // the same text, not a copy
        EXPECT_TRUE(LanguageIsEnglish()) << language;
        EXPECT_EQ(CurrentLanguage(), "") << language;
        EXPECT_EQ(std::u16string(FormatDate(StampOf(2004, 6, 14)).CStr()), u"6/14/2004") << language;
    }
}

TEST_F(Translate, APartialCatalogueFallsBackTextByText)
{
    // the second entry of the list is found when the first has no catalogue
    SetLanguageForTesting("zz:xx", kLocale);
    EXPECT_FALSE(LanguageIsEnglish());
    EXPECT_EQ(CurrentLanguage(), "xx");
    EXPECT_EQ(std::u16string(Tr(u"Score")), u"Pünktchen");
    const WCHAR* missing = u"Hi Score";
    const WCHAR* empty = u"Cancel";
    const WCHAR* fuzzy = u"Game Over!";
    // All three must come back as the very pointer passed in, which shows that no translation was
    // substituted.
    EXPECT_EQ(Tr(missing), missing);
    EXPECT_EQ(Tr(empty), empty);
    EXPECT_EQ(Tr(fuzzy), fuzzy);
    // a context keeps texts of the same English apart
    EXPECT_EQ(std::u16string(TrC("menu", u"HELP")), u"HILFE");
    const WCHAR* plain = u"HELP";
    // The text translated under "menu" must not answer a lookup made without a context.
    EXPECT_EQ(Tr(plain), plain);
    EXPECT_STREQ(TrText("one option at most"), "höchstens eine Option");
    EXPECT_STREQ(TrText("unknown option"), "unknown option");
    // repeated lookups give the same text
    EXPECT_EQ(Tr(u"Score"), Tr(u"Score"));
}

TEST_F(Translate, DatesFollowTheLanguagesOrder)
{
    SetLanguageForTesting("xx", kLocale);
    // Day and month change places and the month is padded to two digits: 6 becomes 06, where
    // English writes 6/14/2004.
    EXPECT_EQ(std::u16string(FormatDate(StampOf(2004, 6, 14)).CStr()), u"14.06.2004");
    EXPECT_EQ(std::u16string(FormatDate(StampOf(2026, 12, 21)).CStr()), u"21.12.2026");
}

TEST_F(Translate, TheSettingChoosesTheLanguageAndIgnoresWhatIsNoLanguageCode)
{
    // Starting from English makes a refused code visible: the language simply stays English. The
    // bad codes hold path parts, a space or a non-ASCII letter.
    SetLanguageForTesting("C", kLocale);
    for (const WCHAR* bad : {u"../xx", u"xx/..", u"x x", u"xü"})
    {
        ApplyLanguageSetting(bad);
        EXPECT_TRUE(LanguageIsEnglish());
    }
    ApplyLanguageSetting(u"xx");
    EXPECT_EQ(std::u16string(Tr(u"Score")), u"Pünktchen");
}

TEST(Paragraphs, TheHandBrokenRowsBecomeProse)
{
    // A newline followed by a space starts a paragraph; any other newline becomes a space. A
    // hyphen that ends a row is dropped with its newline, so "rock-" and "ets" join as "rockets",
    // while the hyphen inside "move - here" stays.
    const std::u16string rows = u"You need to range rock-\nets, and\nmore.\n To move - here\nor there.\n Last";
    const std::vector<std::u16string> want = {u"You need to range rockets, and more.", u"To move - here or there.",
                                              u"Last"};
    EXPECT_EQ(ProseParagraphs(rows), want);
    EXPECT_TRUE(ProseParagraphs(u"").empty());
}
