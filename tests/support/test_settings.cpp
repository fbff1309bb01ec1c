// The settings store and the registry key wrapper, on the registry of the
// platform (its file lives in the test's private scratch folder).
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/testcontrol.h"
#include "platform/windows.h"
#include "support/RegKey.h"
#include "support/Settings.h"

namespace
{
// Copies into a standard string so that the test macros can compare and print the text.
std::u16string Text(const CWideString& s)
{
    return std::u16string(s.CStr());
}

// Each test works in a key of its own.
class SettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The name of the running test goes into both the key and the file name, so tests cannot
        // see each other's values.
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string("Software\\OrbiskTests\\") + info->name();
        path.assign(name.begin(), name.end());
        // A registry file of the test's own, never the user's.
        const char* scratch = std::getenv("ORBISK_SCRATCH");
        file = std::string(scratch && *scratch ? scratch : "/tmp") + "/settings-" + info->name() + ".reg";
        // Removes what an earlier run left behind before the registry is pointed at the file.
        // Tests that expect the key to be missing depend on this order.
        std::remove(file.c_str());
        TestRegistryUseFile(file);
    }

    // Writes raw value data with the platform's own call.
    void WriteRaw(const char16_t* name, DWORD type, const void* data, DWORD size)
    {
        // Goes round the classes under test, so a value can have a type, a size or a missing
        // terminator that they would not write themselves.
        HKEY key = nullptr;
        DWORD disposition = 0;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                  KEY_ALL_ACCESS, nullptr, &key, &disposition),
                  ERROR_SUCCESS);
        ASSERT_EQ(RegSetValueExW(key, name, 0, type, static_cast<const BYTE*>(data), size), ERROR_SUCCESS);
        RegCloseKey(key);
    }

    std::u16string path;
    std::string file;
};
}  // namespace

TEST_F(SettingsTest, SetMovesTheEntryToTheFront)
{
    CSettings store;
    EXPECT_EQ(store.Get(u"A"), nullptr);
    store.SetDword(u"A", 1);
    store.SetDword(u"B", 2);
    store.SetString(u"C", u"three");
    ASSERT_EQ(store.Count(), 3);
    EXPECT_EQ(Text(store.At(0)->name), u"C");

    // The store held C, B, A from front to back. Setting A again moves its entry instead of adding
    // one, which gives A, C, B with the count still 3.
    ASSERT_TRUE(store.SetDword(u"A", 7));
    ASSERT_EQ(store.Count(), 3);
    EXPECT_EQ(Text(store.At(0)->name), u"A");
    EXPECT_EQ(store.At(0)->number, 7u);
    EXPECT_EQ(Text(store.At(1)->name), u"C");
    EXPECT_EQ(Text(store.At(2)->name), u"B");

    // A name changes type when set the other way; names compare without
    // regard to case, and a name set again takes the case given.
    store.SetString(u"b", u"two");
    ASSERT_NE(store.Get(u"B"), nullptr);
    EXPECT_EQ(store.Get(u"B")->type, (DWORD)REG_SZ);
    EXPECT_EQ(Text(store.Get(u"B")->text), u"two");
    EXPECT_EQ(Text(store.At(0)->name), u"b");
    EXPECT_EQ(store.Count(), 3);
}

// The registry file holds a name in other letters than the program uses:
// one setting, read, changed and saved as one.
TEST_F(SettingsTest, ANameInOtherLettersIsOneSettingThroughLoadAndSave)
{
    DWORD zero = 0;
    WriteRaw(u"sound_onoff", REG_DWORD, &zero, sizeof zero);

    CSettings store;
    ASSERT_TRUE(store.Load(HKEY_CURRENT_USER, path.c_str()));
    // The stored 0 wins over the fallback of 1, which shows that the name was matched in spite of
    // its case. Had it not been, a second entry would have been added.
    EXPECT_EQ(store.GetOrAddNumber(u"SOUND_ONOFF", 1, 0xFFFFFFFFu), 0u);
    EXPECT_EQ(store.Count(), 1);
    ASSERT_TRUE(store.SetDword(u"SOUND_ONOFF", 1));
    EXPECT_EQ(store.Count(), 1);
    ASSERT_TRUE(store.Save(HKEY_CURRENT_USER, path.c_str(), true));

    TestRegistryReload();
    CSettings again;
    ASSERT_TRUE(again.Load(HKEY_CURRENT_USER, path.c_str()));
    ASSERT_EQ(again.Count(), 1);
    // The fallback of 9 differs from both values ever stored, so a lost setting could not pass for
    // a saved one.
    EXPECT_EQ(again.GetNumber(u"SOUND_ONOFF", 9, 0xFFFFFFFFu), 1u);
}

// Numbers are read limited to their range; a text where a number belongs is
// replaced by the fallback, with one line on standard error.
TEST_F(SettingsTest, NumbersAreReadWithinTheirRangeAndTextIsReplaced)
{
    enum Stored
    {
        NONE,
        NUMBER,
        TEXT
    };
    // Each case reads with fallback 32 and upper limit 64. The limit touches only the number
    // returned: a stored 100 reads as 64 and stays 100 in the store. Text is replaced in the store
    // by the fallback even through GetNumber, while a missing name is added only by
    // GetOrAddNumber.
    struct Case
    {
        const char* what;
        Stored stored;
        DWORD number;
        bool add;    // GetOrAddNumber, else GetNumber
        DWORD read;  // what is read
        bool kept;   // the store holds a number afterwards...
        DWORD held;  // ...this one
        bool warned;
    } cases[] = {
        {"missing", NONE, 0, false, 32, false, 0, false},
        {"missing, added", NONE, 0, true, 32, true, 32, false},
        {"in range", NUMBER, 17, false, 17, true, 17, false},
        {"the top", NUMBER, 64, true, 64, true, 64, false},
        {"above the top", NUMBER, 100, false, 64, true, 100, false},
        {"far above", NUMBER, 0xFFFFFFFFu, true, 64, true, 0xFFFFFFFFu, false},
        {"text", TEXT, 0, false, 32, true, 32, true},
        {"text, added", TEXT, 0, true, 32, true, 32, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        CSettings store;
        // The text is a numeral on purpose: "40" is not converted but gives way to the fallback,
        // 32. The name is stored in mixed case and read in capitals, so each case also covers the
        // matching of names.
        if (c.stored == TEXT)
            store.SetString(u"Sound_Volume", u"40");
        else if (c.stored == NUMBER)
            store.SetDword(u"Sound_Volume", c.number);

        std::string errors = file + ".stderr";
        // Flushed before the switch, so that text already waiting goes to the real standard error
        // and not into the capture.
        std::fflush(stderr);
        // Keeps a copy of the real standard error, since dup2 below puts the capture file in its
        // place.
        int saved = dup(2);
        FILE* capture = std::fopen(errors.c_str(), "w");
        ASSERT_NE(capture, nullptr);
        dup2(fileno(capture), 2);
        DWORD read = c.add ? store.GetOrAddNumber(u"SOUND_VOLUME", 32, 64) : store.GetNumber(u"SOUND_VOLUME", 32, 64);
        // Pushes the warning into the file while descriptor 2 still points there; after the next
        // line it would go to the real output.
        std::fflush(stderr);
        dup2(saved, 2);
        close(saved);
        std::fclose(capture);

        EXPECT_EQ(read, c.read);
        const CSettingsEntry* entry = store.Get(u"SOUND_VOLUME");
        if (!c.kept)
        {
            EXPECT_EQ(entry, nullptr);
        }
        else
        {
            ASSERT_NE(entry, nullptr);
            EXPECT_EQ(entry->type, (DWORD)REG_DWORD);
            EXPECT_EQ(entry->number, c.held);
        }
        // One entry at most: replacing a text must not leave a second entry under the other
        // spelling.
        EXPECT_EQ(store.Count(), entry ? 1 : 0);
        FILE* in = std::fopen(errors.c_str(), "r");
        ASSERT_NE(in, nullptr);
        std::string text;
        for (int ch; (ch = std::fgetc(in)) != EOF;)
            text.push_back((char)ch);
        std::fclose(in);
        if (c.warned)
        {
            // Counting line ends proves a single warning, and it has to name the setting that was
            // asked for.
            EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
            EXPECT_NE(text.find("SOUND_VOLUME"), std::string::npos) << text;
        }
        else
        {
            EXPECT_EQ(text, "");
        }
    }
}

TEST_F(SettingsTest, SaveAndLoadRoundTrip)
{
    CSettings store;
    EXPECT_FALSE(store.Load(HKEY_CURRENT_USER, path.c_str()));   // first run: no key
    EXPECT_EQ(store.Count(), 0);

    store.SetDword(u"SOUND_ONOFF", 1);
    store.SetDword(u"SOUND_VOLUME", 32);
    // Quotes, backslashes and a line break could upset a text file that is not escaped, and the
    // last character needs two UTF-16 units.
    store.SetString(u"NAME", u"with \"quotes\" and \\ and\nlines \u00e9\U0001F600");
    ASSERT_TRUE(store.Save(HKEY_CURRENT_USER, path.c_str(), true));
    // With emptyAfter true, a successful save hands the entries over and leaves the store empty,
    // so the load below needs a store of its own.
    EXPECT_EQ(store.Count(), 0);

    CSettings again;
    ASSERT_TRUE(again.Load(HKEY_CURRENT_USER, path.c_str()));
    ASSERT_EQ(again.Count(), 3);
    ASSERT_NE(again.Get(u"SOUND_VOLUME"), nullptr);
    EXPECT_EQ(again.Get(u"SOUND_VOLUME")->number, 32u);
    EXPECT_EQ(again.Get(u"SOUND_ONOFF")->number, 1u);
    ASSERT_NE(again.Get(u"NAME"), nullptr);
    EXPECT_EQ(Text(again.Get(u"NAME")->text), u"with \"quotes\" and \\ and\nlines \u00e9\U0001F600");

    // Saving without emptyAfter keeps the entries.
    ASSERT_TRUE(again.Save(HKEY_CURRENT_USER, path.c_str(), false));
    EXPECT_EQ(again.Count(), 3);
}

TEST_F(SettingsTest, OtherTypesAreNeitherLoadedNorTouched)
{
    const BYTE blob[3] = {1, 2, 3};
    WriteRaw(u"BLOB", REG_BINARY, blob, sizeof blob);
    DWORD one = 1;
    WriteRaw(u"SOUND_ONOFF", REG_DWORD, &one, sizeof one);

    CSettings store;
    ASSERT_TRUE(store.Load(HKEY_CURRENT_USER, path.c_str()));
    // The binary value is skipped without making the load fail.
    EXPECT_EQ(store.Count(), 1);
    EXPECT_EQ(store.Get(u"BLOB"), nullptr);
    store.SetDword(u"SOUND_ONOFF", 0);
    // Save writes the values that it holds and leaves the others in the key, so the blob must
    // still be there below.
    ASSERT_TRUE(store.Save(HKEY_CURRENT_USER, path.c_str(), true));

    CRegKey key;
    ASSERT_TRUE(key.Open(HKEY_CURRENT_USER, path.c_str()));
    BYTE data[8] = {};
    DWORD type = 0, size = sizeof data;
    CWideString name;
    bool found = false;
    // The size is the room in the buffer on the way in and the bytes used on the way out, so it is
    // set again for each value. Otherwise the 3 left by the blob would be too little room for the
    // 4 bytes of a number.
    for (DWORD i = 0; key.EnumValue(i, name, &type, data, &size); ++i, size = sizeof data)
        if (CWideString::Equals(name, u"BLOB"))
        {
            found = true;
            EXPECT_EQ(type, (DWORD)REG_BINARY);
            EXPECT_EQ(size, 3u);
            EXPECT_EQ(data[2], 3);
        }
    EXPECT_TRUE(found);
    DWORD number = 9;
    EXPECT_TRUE(key.GetDword(u"SOUND_ONOFF", number));
    EXPECT_EQ(number, 0u);
}

TEST_F(SettingsTest, TextWithoutTerminatorIsReadUpToTheEndOfItsData)
{
    const char16_t text[] = u"abc";   // written without its zero
    // Six bytes, three characters and no zero. The reader has to end the text by the size of the
    // data.
    WriteRaw(u"ODD", REG_SZ, text, 3 * sizeof(char16_t));
    // Eleven characters and the zero. If both values are read through one buffer, what is left of
    // this one would show behind "abc".
    WriteRaw(u"LONGER", REG_SZ, u"longer text", 12 * sizeof(char16_t));

    CSettings store;
    ASSERT_TRUE(store.Load(HKEY_CURRENT_USER, path.c_str()));
    ASSERT_NE(store.Get(u"ODD"), nullptr);
    EXPECT_EQ(Text(store.Get(u"ODD")->text), u"abc");
    EXPECT_EQ(Text(store.Get(u"LONGER")->text), u"longer text");

    CRegKey key;
    ASSERT_TRUE(key.Open(HKEY_CURRENT_USER, path.c_str()));
    CWideString value;
    ASSERT_TRUE(key.GetString(u"ODD", value));
    EXPECT_EQ(Text(value), u"abc");
    DWORD number = 0;
    // The type is checked and text is not converted, so the call fails.
    EXPECT_FALSE(key.GetDword(u"ODD", number));   // wrong type
}

TEST_F(SettingsTest, TextOfAnOddNumberOfBytesIsReadWhole)
{
    // The only value of the key, so that its size is the largest data.
    const BYTE data[7] = {'a', 0, 'b', 0, 'c', 0, 'd'};
    WriteRaw(u"ODD", REG_SZ, data, sizeof data);

    CSettings store;
    ASSERT_TRUE(store.Load(HKEY_CURRENT_USER, path.c_str()));
    ASSERT_NE(store.Get(u"ODD"), nullptr);
    EXPECT_EQ(Text(store.Get(u"ODD")->text), u"abcd");

    CRegKey key;
    ASSERT_TRUE(key.Open(HKEY_CURRENT_USER, path.c_str()));
    CWideString value;
    ASSERT_TRUE(key.GetString(u"ODD", value));
    EXPECT_EQ(Text(value), u"abcd");
}

TEST_F(SettingsTest, SaveIntoAKeyThatCannotBeCreatedKeepsTheStore)
{
    CSettings store;
    store.SetDword(u"KEEP", 5);
    // A null root key makes the save fail. Although emptyAfter is true, the store is emptied only
    // once the save has succeeded, so nothing is lost.
    EXPECT_FALSE(store.Save(nullptr, path.c_str(), true));
    ASSERT_EQ(store.Count(), 1);
    EXPECT_EQ(store.Get(u"KEEP")->number, 5u);
}

TEST_F(SettingsTest, RegKeyOpenCreateEnumerate)
{
    CRegKey key;
    EXPECT_FALSE(key.IsOpen());
    // On a wrapper with no key open, calls report failure instead of reaching the registry.
    EXPECT_FALSE(key.SetDword(u"X", 1));   // nothing open
    EXPECT_FALSE(key.QueryInfo());
    // Open does not create a missing key; that is left to Create.
    EXPECT_FALSE(key.Open(HKEY_CURRENT_USER, path.c_str()));
    EXPECT_FALSE(key.IsOpen());

    ASSERT_TRUE(key.Create(HKEY_CURRENT_USER, path.c_str()));
    std::u16string sub = path + u"\\Tournaments";
    CRegKey child;
    ASSERT_TRUE(child.Create(HKEY_CURRENT_USER, sub.c_str()));
    // Create is called on a wrapper that is already open. From here on it stands for the deeper
    // key, and the values below go there.
    ASSERT_TRUE(child.Create(HKEY_CURRENT_USER, (sub + u"\\0").c_str()));
    EXPECT_TRUE(child.SetString(u"PLAYER_NAME", u"Ann"));
    EXPECT_TRUE(child.SetDword(u"RECORD_SCORE", 1234));
    ASSERT_TRUE(child.QueryInfo());
    EXPECT_EQ(child.ValueCount(), 2u);
    CWideString text;
    DWORD number = 0;
    EXPECT_TRUE(child.GetString(u"PLAYER_NAME", text));
    EXPECT_EQ(Text(text), u"Ann");
    EXPECT_TRUE(child.GetDword(u"RECORD_SCORE", number));
    EXPECT_EQ(number, 1234u);
    // The value exists but is a number, so reading it as text fails just as a missing name does.
    EXPECT_FALSE(child.GetString(u"RECORD_SCORE", text));
    EXPECT_FALSE(child.GetString(u"MISSING", text));

    // Opened again because the subkeys were made after the first time. The count is there without
    // a call to QueryInfo and covers direct children only: "Tournaments" counts, the "0" below it
    // does not.
    ASSERT_TRUE(key.Open(HKEY_CURRENT_USER, path.c_str()));
    EXPECT_EQ(key.SubKeyCount(), 1u);
    CWideString name;
    ASSERT_TRUE(key.EnumKey(0, name));
    EXPECT_EQ(Text(name), u"Tournaments");
    // An index past the last subkey returns false, which is how a loop over the keys finds its
    // end.
    EXPECT_FALSE(key.EnumKey(1, name));
    EXPECT_TRUE(key.Close());
    EXPECT_FALSE(key.IsOpen());
    // Closing also clears the counts, so none of the old key's figures remain. A second Close has
    // nothing to close and says so.
    EXPECT_EQ(key.SubKeyCount(), 0u);
    EXPECT_FALSE(key.Close());
}

TEST_F(SettingsTest, NumberOfFewerThanFourBytesIsReadWithinItsBuffer)
{
    // The only value of the key, so that its one byte is the largest data.
    const BYTE data[1] = {7};
    // A number normally has 4 bytes. With one byte stored, the missing upper bytes must count as
    // zero, so the value is 7 and not 7 mixed with whatever lay behind it in memory.
    WriteRaw(u"SHORT", REG_DWORD, data, sizeof data);

    CSettings store;
    ASSERT_TRUE(store.Load(HKEY_CURRENT_USER, path.c_str()));
    ASSERT_NE(store.Get(u"SHORT"), nullptr);
    EXPECT_EQ(store.Get(u"SHORT")->number, 7u);
}
