// The registry file: every value type and hostile text round-trip, creation
// order, sizes and limits, and the file's safety when it is damaged, cannot be
// written, or the writer is killed halfway.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <atomic>
#include <chrono>
#include <future>
#include <thread>
#include <string>
#include <vector>

#include "platform/registry_file.h"
#include "platform/testcontrol.h"
#include "platform/windows.h"

namespace fs = std::filesystem;

namespace
{

std::vector<BYTE> Bytes(const std::string& text)
{
    return std::vector<BYTE>(text.begin(), text.end());
}

// Each UTF-16 unit goes out low byte first, the way registry text lies in memory, so u"Ada"
// becomes six bytes plus a two-byte zero, eight in all. Passing false for terminate gives text
// whose stored data lacks the closing zero.
std::vector<BYTE> Utf16Bytes(const std::u16string& text, bool terminate = true)
{
    std::vector<BYTE> out;
    for (char16_t c : text)
    {
        out.push_back((BYTE)(c & 0xFF));
        out.push_back((BYTE)(c >> 8));
    }
    if (terminate)
        out.insert(out.end(), {0, 0});
    return out;
}

// Binary mode keeps line ends as they are on disk, which the exact comparisons need. A path that
// cannot be opened gives an empty string rather than an error, so a search for expected text then
// fails by itself.
std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class PlatformRegistry : public ::testing::Test
{
protected:
    // Each test works in a folder named after itself. It is emptied before the registry is pointed
    // at the file in it, so whatever an aborted run left there cannot be read as this test's
    // state.
    void SetUp() override
    {
        const char* scratch = std::getenv("ORBISK_SCRATCH");
        folder = fs::path(scratch ? scratch : "/tmp") / "registry" /
                 ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(folder);
        fs::create_directories(folder);
        file = folder / "registry.reg";
        TestRegistryUseFile(file.string());
    }
    // Access rights are given back before the removal, since a folder without them could not be
    // emptied. The error codes are ignored so that a failed cleanup neither throws nor hides the
    // test's own result.
    void TearDown() override
    {
        std::error_code ignored;
        fs::permissions(folder, fs::perms::owner_all, ignored);
        fs::remove_all(folder, ignored);
    }

    // The whole path is created in one call, with any parents it lacks. A failure is recorded but
    // does not end the test, so a caller that goes on to use the key should assert that it is not
    // null. The caller closes the handle.
    HKEY Create(LPCWSTR path)
    {
        HKEY key = nullptr;
        DWORD disposition = 0;
        EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, path, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                                  nullptr, &key, &disposition),
                  ERROR_SUCCESS);
        return key;
    }

    // Any failure comes back as null, which lets tests use this as a check for absence as well as
    // to get a handle. A handle that is returned belongs to the caller, who closes it.
    HKEY Open(LPCWSTR path)
    {
        HKEY key = nullptr;
        return RegOpenKeyExW(HKEY_CURRENT_USER, path, 0, KEY_ALL_ACCESS, &key) == ERROR_SUCCESS ? key : nullptr;
    }

    // The first call passes no buffer and only learns the size; the second fetches the data. The
    // buffer is filled with 0xCD beforehand so that bytes the call fails to write show up in the
    // caller's comparison, and the two sizes must agree. A value of no data passes with size 0.
    static bool Query(HKEY key, LPCWSTR name, DWORD* type, std::vector<BYTE>* data)
    {
        DWORD size = 0;
        if (RegQueryValueExW(key, name, nullptr, type, nullptr, &size) != ERROR_SUCCESS)
            return false;
        data->assign(size, 0xCD);
        return RegQueryValueExW(key, name, nullptr, type, data->data(), &size) == ERROR_SUCCESS &&
               size == data->size();
    }

    // The names enumerate (index, buffer, length) gives, up to NO_MORE_ITEMS.
    template <typename Enumerate>
    static std::vector<std::u16string> Names(Enumerate enumerate)
    {
        std::vector<std::u16string> names;
        for (DWORD i = 0;; ++i)
        {
            WCHAR name[300];
            // The length is both input and output: the call replaces the capacity with the length
            // of the name found. It has to be set again each round, or a short name would leave
            // too little room for the next one.
            DWORD length = 300;
            LONG status = enumerate(i, name, &length);
            if (status == ERROR_NO_MORE_ITEMS)
                return names;
            EXPECT_EQ(status, ERROR_SUCCESS);
            // The name is built from the returned length and not from the closing zero, so a wrong
            // length shows up as a wrong name.
            names.emplace_back(name, length);
        }
    }

    static std::vector<std::u16string> SubkeyNames(HKEY key)
    {
        return Names([key](DWORD i, WCHAR* name, DWORD* length) {
            return RegEnumKeyExW(key, i, name, length, nullptr, nullptr, nullptr, nullptr);
        });
    }

    static std::vector<std::u16string> ValueNames(HKEY key)
    {
        return Names([key](DWORD i, WCHAR* name, DWORD* length) {
            return RegEnumValueW(key, i, name, length, nullptr, nullptr, nullptr, nullptr);
        });
    }

    // Searching backwards from position 0 can match only at the start of the name, so this
    // collects names with that prefix. A directory is listed in no particular order; a test that
    // compares several copies has to sort them first.
    std::vector<fs::path> BadFiles()
    {
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(folder))
            if (entry.path().filename().string().rfind("registry.reg.bad-", 0) == 0)
                found.push_back(entry.path());
        return found;
    }

    fs::path folder;
    fs::path file;
};

// The data is kept as raw bytes beside the type so that the two may disagree, as in a dword of
// three bytes or a text of odd length.
struct ValueCase
{
    std::u16string name;
    DWORD type;
    std::vector<BYTE> data;
};

// The names must differ from one another even without regard to case, because the test compares
// the number of values enumerated with the length of this list. The empty name is the key's
// default value, while "@" is an ordinary name that the file's own mark for the default must not
// be confused with.
std::vector<ValueCase> HostileValues()
{
    return {
        {u"plain", REG_SZ, Utf16Bytes(u"VELMORA")},
        {u"empty text", REG_SZ, Utf16Bytes(u"")},
        {u"quotes", REG_SZ, Utf16Bytes(u"say \"hi\" \"")},
        {u"backslashes", REG_SZ, Utf16Bytes(u"C:\\dir\\ \\\\ \\\" \\n")},
        {u"line breaks", REG_SZ, Utf16Bytes(u"one\ntwo\r\nthree\rfour\t\x01\x1f\x7f")},
        {u"a key line", REG_SZ, Utf16Bytes(u"x\n[HKEY_CURRENT_USER\\Evil]\n\"v\"=dword:00000001")},
        {u"unicode", REG_SZ, Utf16Bytes(u"Ünïcødé ☃ 🪐 \u2028 \uFEFF")},
        {u"lone surrogate", REG_SZ, Utf16Bytes(u"a\xD800z")},
        {u"no terminator", REG_SZ, Utf16Bytes(u"abc", false)},
        {u"inner zero", REG_SZ, Utf16Bytes(std::u16string(u"a\0b", 3))},
        {u"odd length", REG_SZ, {0x41, 0x00, 0x00}},
        {u"dword", REG_DWORD, {0x2A, 0, 0, 0}},
        {u"dword max", REG_DWORD, {0xFF, 0xFF, 0xFF, 0xFF}},
        {u"short dword", REG_DWORD, {1, 2, 3}},
        {u"binary", REG_BINARY, {0x00, 0xFF, 0x10, 0x0A, 0x0D}},
        {u"empty binary", REG_BINARY, {}},
        {u"qword", REG_QWORD, {1, 2, 3, 4, 5, 6, 7, 8}},
        {u"multi", REG_MULTI_SZ, Utf16Bytes(std::u16string(u"a\0bc\0", 5))},
        {u"odd type", 0x12345678u, Bytes("anything")},
        {u"name with \"quotes\" and \\ and\nbreak", REG_DWORD, {7, 0, 0, 0}},
        {u"@", REG_SZ, Utf16Bytes(u"not the default value")},
        {u"", REG_SZ, Utf16Bytes(u"the default value")},
    };
}

// All values are set through one handle, saved by closing it, and then read again from the file.
// Types are compared as well as bytes, so a value that comes back in another form with equal bytes
// still fails.
TEST_F(PlatformRegistry, EveryTypeAndHostileTextReadBackByteForByte)
{
    HKEY key = Create(u"Software\\Velmora\\Orbisk");
    ASSERT_NE(key, nullptr);
    const auto values = HostileValues();
    for (const auto& value : values)
        ASSERT_EQ(RegSetValueExW(key, value.name.c_str(), 0, value.type, value.data.data(), (DWORD)value.data.size()),
                  ERROR_SUCCESS);
    ASSERT_EQ(RegCloseKey(key), ERROR_SUCCESS);

    // Without the reload the queries would be answered from memory, and the escaping in the file
    // would go untested.
    TestRegistryReload();
    key = Open(u"Software\\Velmora\\Orbisk");
    ASSERT_NE(key, nullptr);
    for (const auto& value : values)
    {
        // This narrows each UTF-16 unit to a char and serves only as a label in failure messages;
        // the lookups use the full name.
        SCOPED_TRACE(std::string(value.name.begin(), value.name.end()));
        DWORD type = 0;
        std::vector<BYTE> data;
        ASSERT_TRUE(Query(key, value.name.c_str(), &type, &data));
        EXPECT_EQ(type, value.type);
        EXPECT_EQ(data, value.data);
    }
    // The equal count shows that no value was split into two by its own text and that none merged
    // with another, such as "@" with the default value.
    EXPECT_EQ(ValueNames(key).size(), values.size());
    RegCloseKey(key);

    // The file stays readable to a person: plain values in their plain forms,
    // and the injected key line stays inside its string.
    const std::string text = ReadAll(file);
    EXPECT_EQ(text.rfind("REGEDIT4\n", 0), 0u);
    EXPECT_NE(text.find("\"plain\"=\"VELMORA\"\n"), std::string::npos);
    EXPECT_NE(text.find("\"dword\"=dword:0000002a\n"), std::string::npos);
    // The line break in front of the bracket is the point of the search: the same characters may
    // stand inside a quoted string, but must not begin a line, where they would be read as a key.
    EXPECT_EQ(text.find("\n[HKEY_CURRENT_USER\\Evil]"), std::string::npos);
}

// The names are given in an order that sorting would change: by text the subkeys would come out as
// 0, 10, 2, A, b, and by number 0 would come before 2 and 10. Both lists are checked in memory
// first and again after the reload, so a failure tells whether the order was lost in the tree or
// in the file.
TEST_F(PlatformRegistry, SubkeysAndValuesEnumerateInCreationOrderAcrossSaveAndLoad)
{
    HKEY parent = Create(u"Software\\Velmora\\Orbisk\\Tournaments\\0");
    for (LPCWSTR name : {u"10", u"2", u"b", u"A", u"0"})
    {
        HKEY child = nullptr;
        ASSERT_EQ(RegCreateKeyExW(parent, name, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &child, nullptr),
                  ERROR_SUCCESS);
        RegCloseKey(child);
    }
    const DWORD one = 1;
    for (LPCWSTR name : {u"RECORD_SCORE", u"PLAYER_NAME", u"RECORD_FINISH_DATE"})
        RegSetValueExW(parent, name, 0, REG_DWORD, (const BYTE*)&one, 4);
    // Setting a value again keeps its place; the name's case is the first one's.
    const DWORD two = 2;
    RegSetValueExW(parent, u"record_score", 0, REG_DWORD, (const BYTE*)&two, 4);
    const std::vector<std::u16string> keys = {u"10", u"2", u"b", u"A", u"0"};
    const std::vector<std::u16string> values = {u"RECORD_SCORE", u"PLAYER_NAME", u"RECORD_FINISH_DATE"};
    EXPECT_EQ(SubkeyNames(parent), keys);
    EXPECT_EQ(ValueNames(parent), values);
    RegCloseKey(parent);

    TestRegistryReload();
    parent = Open(u"SOFTWARE\\velmora\\orbisk\\tournaments\\0"); // names compare without case
    ASSERT_NE(parent, nullptr);
    EXPECT_EQ(SubkeyNames(parent), keys);
    EXPECT_EQ(ValueNames(parent), values);
    DWORD type = 0;
    std::vector<BYTE> data;
    ASSERT_TRUE(Query(parent, u"Record_Score", &type, &data));
    // The newest data is found under the first spelling's entry: setting record_score to 2
    // replaced the 1 stored as RECORD_SCORE and added no second value, as the unchanged name list
    // above confirms.
    EXPECT_EQ(data, (std::vector<BYTE>{2, 0, 0, 0}));
    RegCloseKey(parent);
}

// A deleted key goes with everything below it, in memory and in the file;
// handles still open on it fail until closed, the others go on.
TEST_F(PlatformRegistry, ADeletedKeyGoesWithItsSubkeysAndItsOpenHandlesGoStale)
{
    HKEY parent = Create(u"Software\\Velmora\\Orbisk\\Tournaments\\1");
    // One call makes both "3" and "deep" below it. The handle stays open on the lower key, so that
    // deleting "3" later tests a handle on a descendant and not on the deleted key itself.
    HKEY below = Create(u"Software\\Velmora\\Orbisk\\Tournaments\\1\\3\\deep");
    HKEY sibling = Create(u"Software\\Velmora\\Orbisk\\Tournaments\\1\\4");
    const DWORD one = 1;
    ASSERT_EQ(RegSetValueExW(below, u"v", 0, REG_DWORD, (const BYTE*)&one, 4), ERROR_SUCCESS);
    RegCloseKey(parent);

    parent = Open(u"Software\\Velmora\\Orbisk\\Tournaments\\1");
    ASSERT_NE(parent, nullptr);
    // The first deletion succeeds although "3" has a subkey. The second finds nothing, and an
    // empty name is refused instead of being taken to mean the parent itself.
    EXPECT_EQ(RegDeleteKeyW(parent, u"3"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteKeyW(parent, u"3"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteKeyW(parent, u""), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(SubkeyNames(parent), (std::vector<std::u16string>{u"4"}));
    // The stale handle reports that its key was deleted, while the sibling's handle still writes.
    // Closing the stale one must succeed all the same, since the handle itself is still open.
    EXPECT_EQ(RegSetValueExW(below, u"v", 0, REG_DWORD, (const BYTE*)&one, 4), ERROR_KEY_DELETED);
    EXPECT_EQ(RegSetValueExW(sibling, u"v", 0, REG_DWORD, (const BYTE*)&one, 4), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(below), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(sibling), ERROR_SUCCESS);
    // A path reaches a key further down.
    EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, u"Software\\Velmora\\Orbisk\\Tournaments\\1\\4"), ERROR_SUCCESS);
    RegCloseKey(parent);

    // Among many siblings the others are still found by name, in their order.
    parent = Open(u"Software\\Velmora\\Orbisk\\Tournaments\\1");
    std::vector<std::u16string> left;
    for (int i = 0; i < 40; ++i)
    {
        // Two digits are built by hand so that all names have the same length: 7 gives key07 and
        // 23 gives key23.
        std::u16string name = u"key" + std::u16string(1, (char16_t)(u'0' + i / 10)) + (char16_t)(u'0' + i % 10);
        HKEY child = nullptr;
        ASSERT_EQ(RegCreateKeyExW(parent, name.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &child, nullptr),
                  ERROR_SUCCESS);
        RegCloseKey(child);
        // The keys with i % 3 equal to 1 are the ones deleted below: 1, 4 and so on to 37, which
        // is 13 of the 40. The other 27 are noted here in creation order.
        if (i % 3 != 1)
            left.push_back(name);
    }
    // The deletions use capitals although the keys were created as "key", so each one also relies
    // on a lookup without regard to case.
    for (int i = 1; i < 40; i += 3)
        ASSERT_EQ(RegDeleteKeyW(parent, (u"KEY" + std::u16string(1, (char16_t)(u'0' + i / 10)) + (char16_t)(u'0' + i % 10)).c_str()),
                  ERROR_SUCCESS);
    EXPECT_EQ(SubkeyNames(parent), left);
    for (const std::u16string& name : left)
    {
        HKEY child = nullptr;
        EXPECT_EQ(RegOpenKeyExW(parent, name.c_str(), 0, KEY_ALL_ACCESS, &child), ERROR_SUCCESS);
        RegCloseKey(child);
    }
    HKEY gone = nullptr;
    // The name key01 was among those deleted, so a lookup that still led to a removed entry, or to
    // a neighbour that moved into its place, would be caught here.
    EXPECT_EQ(RegOpenKeyExW(parent, u"key01", 0, KEY_ALL_ACCESS, &gone), ERROR_FILE_NOT_FOUND);
    for (const std::u16string& name : left)
        RegDeleteKeyW(parent, name.c_str());
    RegCloseKey(parent);

    std::string text = ReadAll(file);
    // The closing bracket marks the heading of key 1 itself, which must survive. The same text
    // followed by a backslash would be the heading of a subkey, and by now all of them are
    // deleted. The file is read before the reload, so this checks what the save wrote.
    EXPECT_NE(text.find("Tournaments\\1]"), std::string::npos);
    EXPECT_EQ(text.find("Tournaments\\1\\"), std::string::npos) << text;
    TestRegistryReload();
    EXPECT_EQ(Open(u"Software\\Velmora\\Orbisk\\Tournaments\\1\\3"), nullptr);
}

// Keys of many names (searched through an index, not a scan): every name is
// found in other letters, set again in its place, and read back in creation
// order after a save and a load.
TEST_F(PlatformRegistry, ManyNamesAreFoundInAnyCaseAndKeepTheirOrder)
{
    const int kCount = 1000;
    auto name = [](const char16_t* stem, int i) {
        const std::string digits = std::to_string(i);
        // The letter turns over every 26 names and the number makes each one unique: 27 gives
        // KeyB27. The changing letter also keeps creation order apart from alphabetical order.
        return std::u16string(stem) + (char16_t)(u'A' + i % 26) + std::u16string(digits.begin(), digits.end());
    };
    HKEY key = Create(u"Software\\Velmora\\Orbisk\\Many");
    std::vector<std::u16string> keys, values;
    std::vector<HKEY> children;
    for (int i = 0; i < kCount; ++i)
    {
        keys.push_back(name(u"Key", i));
        values.push_back(name(u"Value", i));
        HKEY child = nullptr;
        ASSERT_EQ(RegCreateKeyExW(key, keys.back().c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &child, nullptr),
                  ERROR_SUCCESS);
        // The handles are kept until the loop is over because closing one saves pending changes;
        // closing here would write the growing file again in every round.
        children.push_back(child);
        const DWORD number = (DWORD)i;
        RegSetValueExW(key, values.back().c_str(), 0, REG_DWORD, (const BYTE*)&number, 4);
    }
    for (HKEY child : children) // the first close saves; the others have nothing new
        RegCloseKey(child);
    auto upper = [](std::u16string text) {
        for (char16_t& c : text)
            if (c >= u'a' && c <= u'z')
                c = (char16_t)(c - 32);
        return text;
    };
    // Set again in capitals: each keeps its place and its first letters.
    for (int i = 0; i < kCount; i += 7)
    {
        // Adding 5000 gives a number that no first write used, since those run from 0 to 999.
        // Entry 7 becomes 5007, so a lookup that missed the old value and added another would
        // show.
        const DWORD number = (DWORD)(i + 5000);
        RegSetValueExW(key, upper(values[i]).c_str(), 0, REG_DWORD, (const BYTE*)&number, 4);
    }
    RegCloseKey(key);

    TestRegistryReload();
    key = Open(u"SOFTWARE\\VELMORA\\ORBISK\\MANY");
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(SubkeyNames(key), keys);
    EXPECT_EQ(ValueNames(key), values);
    for (int i = 0; i < kCount; ++i)
    {
        DWORD type = 0;
        std::vector<BYTE> data;
        ASSERT_TRUE(Query(key, upper(values[i]).c_str(), &type, &data)) << i;
        // Every seventh entry holds the second number. For 7 that is 5007, or 0x138F, stored as 8F
        // 13 00 00; the largest, 5994, still fits in two bytes, so the upper two are compared with
        // plain zeros.
        const DWORD want = (DWORD)(i % 7 == 0 ? i + 5000 : i);
        EXPECT_EQ(data, (std::vector<BYTE>{(BYTE)want, (BYTE)(want >> 8), 0, 0})) << i;
        HKEY child = nullptr;
        ASSERT_EQ(RegOpenKeyExW(key, upper(keys[i]).c_str(), 0, KEY_ALL_ACCESS, &child), ERROR_SUCCESS) << i;
        // The slots are used again for new handles. The old ones were closed before the reload, so
        // none is lost by being overwritten.
        children[i] = child;
    }
    for (HKEY child : children)
        RegCloseKey(child);
    HKEY missing = nullptr;
    // "Key" begins every subkey's name but is the whole name of none, so a search that settled for
    // a prefix would wrongly succeed.
    EXPECT_EQ(RegOpenKeyExW(key, u"Key", 0, KEY_ALL_ACCESS, &missing), ERROR_FILE_NOT_FOUND);
    RegCloseKey(key);
}

// One subkey and two values with known lengths are enough to pin down what is counted in
// characters, what in bytes, and whether the closing zero is included.
TEST_F(PlatformRegistry, QueryInfoAndBufferSizesFollowTheSystemsRules)
{
    HKEY key = Create(u"Software\\Velmora\\Orbisk");
    HKEY child = nullptr;
    RegCreateKeyExW(key, u"Tournaments", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &child, nullptr);
    RegCloseKey(child);
    std::vector<BYTE> text = Utf16Bytes(u"Ada");
    RegSetValueExW(key, u"PLAYER_NAME", 0, REG_SZ, text.data(), (DWORD)text.size());
    const DWORD number = 5;
    RegSetValueExW(key, u"N", 0, REG_DWORD, (const BYTE*)&number, 4);

    // The outputs start at 9, which is none of the expected answers, so one the call leaves
    // untouched fails its check.
    DWORD subKeys = 9, longestKey = 9, values = 9, longestName = 9, largest = 9;
    ASSERT_EQ(RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subKeys, &longestKey, nullptr, &values, &longestName,
                               &largest, nullptr, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(subKeys, 1u);
    // Name lengths are in characters without the closing zero: "Tournaments" and "PLAYER_NAME"
    // both have 11. The largest data is in bytes and includes the stored zero, so "Ada" counts 4
    // units of 2 bytes, which is 8.
    EXPECT_EQ(longestKey, 11u);
    EXPECT_EQ(values, 2u);
    EXPECT_EQ(longestName, 11u);
    EXPECT_EQ(largest, 8u);

    // A name buffer must hold the zero too; enumeration ends with NO_MORE_ITEMS.
    WCHAR name[12];
    // Eleven is the length of the name alone, so the call must ask for more room. With 12 it
    // succeeds and reports 11, because the length going in counts the zero and the one coming out
    // does not.
    DWORD length = 11;
    EXPECT_EQ(RegEnumKeyExW(key, 0, name, &length, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
    length = 12;
    EXPECT_EQ(RegEnumKeyExW(key, 0, name, &length, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
    EXPECT_EQ(length, 11u);
    EXPECT_EQ(std::u16string(name), u"Tournaments");
    length = 12;
    EXPECT_EQ(RegEnumKeyExW(key, 1, name, &length, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);

    // A data buffer too small: MORE_DATA with the size needed, nothing written.
    BYTE data[8] = {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
    // The buffer is declared one byte smaller than the 8 bytes stored. The 0xEE filling then shows
    // that no part of the data was copied.
    DWORD size = 7, type = 0;
    EXPECT_EQ(RegQueryValueExW(key, u"PLAYER_NAME", nullptr, &type, data, &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, 8u);
    EXPECT_EQ(data[0], 0xEE);
    size = 0;
    // Asking with no data buffer succeeds and gives the size, unlike a buffer that is too small.
    // Index 1 is N, the second value created. The length is set inside the call because earlier
    // calls have changed it.
    EXPECT_EQ(RegEnumValueW(key, 1, name, &(length = 12), nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, (DWORD)REG_DWORD);
    EXPECT_EQ(size, 4u);
    EXPECT_EQ(RegQueryValueExW(key, u"MISSING", nullptr, &type, data, &(size = 8)), ERROR_FILE_NOT_FOUND);

    HKEY missing = nullptr;
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Nobody", 0, KEY_ALL_ACCESS, &missing),
              ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(missing, nullptr);
    RegCloseKey(key);
    // A closed handle has to be recognised as invalid for closing and for queries alike, rather
    // than reaching the key it once stood for.
    EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE); // closed twice
    EXPECT_EQ(RegQueryValueExW(key, u"N", nullptr, &type, data, &(size = 8)), ERROR_INVALID_HANDLE);
}

// Limits are tested on both sides where the code gives a largest accepted size: 256 characters are
// refused for a key and 255 accepted, REG_MAX_DATA + 1 bytes refused and REG_MAX_DATA accepted.
TEST_F(PlatformRegistry, NamesAndDataAboveTheLimitsAreRefused)
{
    HKEY key = Create(u"Software\\Velmora\\Orbisk");
    const std::u16string longKey(256, u'k');
    const std::u16string longValue(16384, u'v');
    HKEY child = nullptr;
    // Besides the name that is too long, these are an empty part between two backslashes, a
    // leading backslash, a control character, and half of a surrogate pair. Each must fail alone,
    // before a key is made.
    const std::u16string badKeys[] = {longKey, u"a\\\\b", u"\\lead", u"tab\there", u"lone\xDC00"};
    for (const auto& name : badKeys)
        EXPECT_EQ(RegCreateKeyExW(key, name.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &child, nullptr),
                  ERROR_INVALID_PARAMETER);
    const std::u16string okKey(255, u'k');
    EXPECT_EQ(RegCreateKeyExW(key, okKey.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &child, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(child);

    const BYTE byte = 1;
    EXPECT_EQ(RegSetValueExW(key, longValue.c_str(), 0, REG_BINARY, &byte, 1), ERROR_INVALID_PARAMETER);
    // A size far above the limit is refused before anything is read or kept.
    EXPECT_EQ(RegSetValueExW(key, u"huge", 0, REG_BINARY, &byte, 0xFFFFFFF0u), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegSetValueExW(key, u"huge", 0, REG_BINARY, &byte, REG_MAX_DATA + 1), ERROR_INVALID_PARAMETER);
    // Null data is refused when the size says there is something to read.
    EXPECT_EQ(RegSetValueExW(key, u"null data", 0, REG_BINARY, nullptr, 4), ERROR_INVALID_PARAMETER);
    std::vector<BYTE> largest(REG_MAX_DATA, 0x5A);
    EXPECT_EQ(RegSetValueExW(key, u"largest", 0, REG_BINARY, largest.data(), (DWORD)largest.size()), ERROR_SUCCESS);
    DWORD type = 0;
    // The refused calls must not leave an entry behind, not even an empty one. Passing neither
    // buffer nor size asks only whether the value exists.
    EXPECT_EQ(RegQueryValueExW(key, u"huge", nullptr, &type, nullptr, nullptr), ERROR_FILE_NOT_FOUND);
    RegCloseKey(key);
}

// Each text breaks the format in a different place, and all must lead to the same result: an empty
// registry in memory and a byte-for-byte copy kept under another name. An empty file counts as
// unreadable too, and is not taken for an empty registry.
TEST_F(PlatformRegistry, AnUnreadableFileIsKeptAsideAndNeverOverwritten)
{
    struct Case
    {
        const char* what;
        std::string text;
    } cases[] = {
        {"garbage", "\x7F" "ELF\x01\x02 not a registry at all"},
        {"cut in a string", "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software]\n\"a\"=\"unterminated\n"},
        {"malformed UTF-8", "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software]\n\"a\"=\"\xC3\x28\"\n"},
        {"value before a key", "REGEDIT4\n\"a\"=dword:00000001\n"},
        {"another root", "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\Software]\n"},
        {"short dword", "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software]\n\"a\"=dword:1\n"},
        {"empty", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Copies from the previous case are removed first, so that the count of one below belongs
        // to this case alone.
        for (const auto& bad : BadFiles())
            fs::remove(bad);
        // The stream is a temporary and closes at the end of the statement, so the text is in the
        // file before the reload reads it.
        std::ofstream(file, std::ios::binary | std::ios::trunc) << c.text;
        TestRegistryReload();

        // The program goes on from an empty registry...
        EXPECT_EQ(Open(u"Software"), nullptr);
        auto bad = BadFiles();
        ASSERT_EQ(bad.size(), 1u);
        EXPECT_EQ(ReadAll(bad[0]), c.text);

        // ...and its next save writes a fresh file beside the kept one.
        HKEY key = Create(u"Software\\Velmora");
        const DWORD number = 3;
        RegSetValueExW(key, u"N", 0, REG_DWORD, (const BYTE*)&number, 4);
        EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
        // The copy is read a second time after the save, since it is that write which could have
        // replaced it.
        EXPECT_EQ(ReadAll(bad[0]), c.text);
        EXPECT_NE(ReadAll(file).find("\"N\"=dword:00000003"), std::string::npos);
    }
}

// The registry is pointed at a folder that does not exist yet, which the first save has to make.
// The test then blocks the path, changes two values, and clears the path again to see that the
// changes outlived the failed save.
TEST_F(PlatformRegistry, AFolderThatCannotBeWrittenLosesNothing)
{
    const fs::path inner = folder / "orbisk";
    const fs::path innerFile = inner / "registry.reg";
    TestRegistryUseFile(innerFile.string());
    HKEY key = Create(u"Software\\Velmora\\Orbisk");
    const DWORD first = 1;
    RegSetValueExW(key, u"SOUND_ONOFF", 0, REG_DWORD, (const BYTE*)&first, 4);
    ASSERT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    const std::string saved = ReadAll(innerFile);

    // The folder taken away and a file in its place block every save, even
    // for a user that may write anywhere.
    fs::rename(inner, folder / "away");
    std::ofstream(inner) << "in the way";
    // The key opens although its file is out of reach, because calls work on the tree in memory;
    // only the save on closing meets the blocked path, and its error is what the close returns.
    key = Open(u"Software\\Velmora\\Orbisk");
    const DWORD second = 0;
    RegSetValueExW(key, u"SOUND_ONOFF", 0, REG_DWORD, (const BYTE*)&second, 4);
    RegSetValueExW(key, u"MUSIC_ONOFF", 0, REG_DWORD, (const BYTE*)&second, 4);
    EXPECT_NE(RegCloseKey(key), ERROR_SUCCESS);
    EXPECT_EQ(ReadAll(inner), "in the way");
    EXPECT_EQ(ReadAll(folder / "away" / "registry.reg"), saved);

    // What was set is still there, and goes out with the next save that can.
    fs::remove(inner);
    // The blocking file has to be removed first, as a folder cannot be renamed onto a plain file.
    fs::rename(folder / "away", inner);
    key = Open(u"Software\\Velmora\\Orbisk");
    // Nothing is set between the failed save and this flush. That MUSIC_ONOFF is found after the
    // reload therefore proves that the failed save left the changes marked as still to be written.
    EXPECT_EQ(RegFlushKey(key), ERROR_SUCCESS);
    RegCloseKey(key);
    TestRegistryReload();
    key = Open(u"Software\\Velmora\\Orbisk");
    DWORD type = 0;
    std::vector<BYTE> data;
    ASSERT_TRUE(Query(key, u"MUSIC_ONOFF", &type, &data));
    EXPECT_EQ(data, (std::vector<BYTE>{0, 0, 0, 0}));
    RegCloseKey(key);
}

// Whatever stands at a name the save might take for its temporary file (a
// hard link to a file elsewhere, a link, a folder) is neither written
// through nor in the way; the save leaves nothing of its own behind.
TEST_F(PlatformRegistry, TheSaveWritesNothingThroughAPathThatExists)
{
    const fs::path outside = folder / "outside";
    fs::create_directory(outside);
    std::ofstream(outside / "precious.txt") << "not the registry's";
    fs::create_hard_link(outside / "precious.txt", folder / "registry.reg.tmp");
    fs::create_symlink(outside / "precious.txt", folder / "registry.reg.tmp-link");
    fs::create_directory(folder / "registry.reg.tmp-dir");
    // The list is written in sorted order because it is compared with the sorted listing of the
    // folder. It leaves out the registry file, which the listing skips as well.
    const auto before = std::vector<fs::path>{folder / "outside", folder / "registry.reg.tmp",
                                              folder / "registry.reg.tmp-dir", folder / "registry.reg.tmp-link"};

    // Three rounds cover both the save that first creates the file and those that replace it. The
    // counter makes each round a real change, and the last one leaves N at 2.
    for (DWORD round = 0; round < 3; ++round)
    {
        HKEY key = Create(u"Software\\Velmora\\Orbisk");
        RegSetValueExW(key, u"N", 0, REG_DWORD, (const BYTE*)&round, 4);
        ASSERT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    }
    // The hard link shares its content with this file, and the symbolic link leads to it, so a
    // write through either name would show here.
    EXPECT_EQ(ReadAll(outside / "precious.txt"), "not the registry's");
    EXPECT_NE(ReadAll(file).find("\"N\"=dword:00000002"), std::string::npos);
    std::vector<fs::path> now;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path() != file)
            now.push_back(entry.path());
    std::sort(now.begin(), now.end());
    EXPECT_EQ(now, before);
}

// A plain file stands where a parent folder is needed, so the path cannot be made at all. The key
// is still created in memory, and the failure appears only as the result of closing it.
TEST_F(PlatformRegistry, AFolderThatCannotBeMadeFailsTheSaveQuietly)
{
    std::ofstream(folder / "occupied") << "a file where the folder would be";
    TestRegistryUseFile((folder / "occupied" / "orbisk" / "registry.reg").string());
    HKEY key = Create(u"Software");
    EXPECT_NE(key, nullptr);
    EXPECT_EQ(RegCloseKey(key), ERROR_CANTWRITE);
    EXPECT_EQ(ReadAll(folder / "occupied"), "a file where the folder would be");
}

namespace
{
int g_killSave = 0; // the save, counted from 1, at whose step the writer dies
int g_killStep = 0;
// This counts the saves begun in the current process. The hook is set only in the forked child,
// which has its own copy, so the parent's stays 0 and each new child starts from there.
int g_saves = 0;

// The count goes up at a save's first step, so the later steps of that save see the same number.
// With g_killSave at 2 the whole first save passes, and the second dies when it reaches
// g_killStep. SIGKILL cannot be caught, so no cleanup runs and the files stay as they were at that
// moment.
void KillAtStep(int step)
{
    if (step == TEST_REGISTRY_SAVE_CREATED)
        ++g_saves;
    if (g_saves == g_killSave && step == g_killStep)
        raise(SIGKILL);
}
} // namespace

// The writer killed at every step of its first, second and third save: the
// file holds the state of the last save that was renamed into place, whole,
// and the next start removes the temporary file the kill left.
TEST_F(PlatformRegistry, AWriterKilledAtAnyStepOfASaveLeavesTheOldOrTheNewState)
{
    // Each state is a counter and a large value derived from it, so a torn
    // file would show as a mismatch or as a file that cannot be read.
    constexpr size_t kBlob = 256 * 1024;
    for (int save = 1; save <= 3; ++save)
        for (int step = TEST_REGISTRY_SAVE_CREATED; step <= TEST_REGISTRY_SAVE_RENAMED; ++step)
        {
            SCOPED_TRACE("save " + std::to_string(save) + ", step " + std::to_string(step));
            // Every combination has to start without a file; the state left by the one before
            // would otherwise be taken for one that this child saved.
            fs::remove(file);
            pid_t child = fork();
            ASSERT_GE(child, 0);
            if (child == 0)
            {
                g_killSave = save;
                g_killStep = step;
                TestRegistrySetSaveHook(&KillAtStep);
                TestRegistryUseFile(file.string());
                std::vector<BYTE> blob(kBlob);
                // The loop has no end, so the child can leave only through the signal and never
                // runs on into the parent's checks. Every round changes the values and closes the
                // key, which makes round n the nth save.
                for (DWORD n = 1;; ++n)
                {
                    HKEY key = nullptr;
                    RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Velmora\\Orbisk", 0, nullptr, 0, KEY_ALL_ACCESS,
                                    nullptr, &key, nullptr);
                    std::fill(blob.begin(), blob.end(), (BYTE)n);
                    RegSetValueExW(key, u"N", 0, REG_DWORD, (const BYTE*)&n, 4);
                    RegSetValueExW(key, u"BLOB", 0, REG_BINARY, blob.data(), (DWORD)blob.size());
                    RegCloseKey(key);
                }
            }
            int status = 0;
            waitpid(child, &status, 0);
            // This confirms that the child was ended by a signal; a normal exit would mean that
            // the checks below look at some other state.
            ASSERT_TRUE(WIFSIGNALED(status));
            // Only the rename makes a new state visible. Killed in save 2 before it, the file must
            // still hold 1; killed at the step that follows the rename, it holds 2.
            const int expected = step == TEST_REGISTRY_SAVE_RENAMED ? save : save - 1;
            size_t leftovers = 0;
            for (const auto& entry : fs::directory_iterator(folder))
                leftovers += entry.path().filename().string().rfind("registry.reg.tmp-", 0) == 0;
            // The temporary file takes the registry's name in the rename, so one is left at each
            // earlier step and none after it. It is counted before the reload, which removes it.
            EXPECT_EQ(leftovers, step == TEST_REGISTRY_SAVE_RENAMED ? 0u : 1u);

            TestRegistryReload();
            EXPECT_TRUE(BadFiles().empty());
            for (const auto& entry : fs::directory_iterator(folder))
                EXPECT_NE(entry.path().filename().string().rfind("registry.reg.tmp-", 0), 0u)
                    << entry.path() << " was left beside the file";
            HKEY key = Open(u"Software\\Velmora\\Orbisk");
            // A kill in the first save before its rename leaves no file at all, so the next start
            // finds an empty registry and must not create the file merely by reading.
            if (expected == 0)
            {
                EXPECT_EQ(key, nullptr);
                EXPECT_FALSE(fs::exists(file));
                continue;
            }
            ASSERT_NE(key, nullptr);
            DWORD type = 0;
            std::vector<BYTE> n, blob;
            ASSERT_TRUE(Query(key, u"N", &type, &n));
            ASSERT_TRUE(Query(key, u"BLOB", &type, &blob));
            EXPECT_EQ(n[0], expected);
            ASSERT_EQ(blob.size(), kBlob);
            // Every byte of the large value must equal the counter saved with it. Parts of two
            // different saves in one file would give a mixed count.
            EXPECT_EQ(std::count(blob.begin(), blob.end(), n[0]), (long)kBlob);
            RegCloseKey(key);
        }
}

// Only the save's own leftovers go: names that merely look alike, a
// leftover linked from elsewhere, and other files stay.
TEST_F(PlatformRegistry, TheNextStartRemovesOnlyTheSavesOwnLeftovers)
{
    // This is the one name to be removed: the registry file's own name, the mark, and six
    // characters after it. LINKED and SYMLNK have six as well, so those two must be spared for
    // what they are and not for their names, while "short" has only five.
    std::ofstream(folder / "registry.reg.tmp-Ab3dE9") << "cut short";
    std::ofstream(folder / "elsewhere") << "someone's";
    fs::create_hard_link(folder / "elsewhere", folder / "registry.reg.tmp-LINKED");
    fs::create_symlink(folder / "elsewhere", folder / "registry.reg.tmp-SYMLNK");
    std::ofstream(folder / "registry.reg.tmp-short") << "not the pattern";
    std::ofstream(folder / "other.reg.tmp-Ab3dE9") << "another file's";
    TestRegistryReload();
    EXPECT_FALSE(fs::exists(folder / "registry.reg.tmp-Ab3dE9"));
    for (const char* stays : {"elsewhere", "registry.reg.tmp-LINKED", "registry.reg.tmp-short", "other.reg.tmp-Ab3dE9"})
        EXPECT_TRUE(fs::exists(folder / stays)) << stays;
    // The link itself is examined here, because an ordinary existence check follows it and would
    // answer for its target.
    EXPECT_TRUE(fs::is_symlink(folder / "registry.reg.tmp-SYMLNK"));
    EXPECT_EQ(ReadAll(folder / "elsewhere"), "someone's");
}

namespace
{
// Both flags pass between the test's thread and the one that saves. The first asks the hook to
// wait; the second tells the test that a save has arrived there.
std::atomic<bool> g_holdSave{false};
std::atomic<bool> g_saveHeld{false};

// This runs inside the save, on the saving thread, and keeps it at the written step until the test
// clears g_holdSave. Other steps pass straight through, as does any save once the flag is cleared.
void HoldBeforeTheSync(int step)
{
    if (step != TEST_REGISTRY_SAVE_WRITTEN || !g_holdSave)
        return;
    g_saveHeld = true;
    while (g_holdSave)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}
} // namespace

// A save whose disk is slow holds up no other registry call: they read and
// change the registry meanwhile, a save asked for meanwhile returns at once,
// and its state is on disk when the slow save is over.
TEST_F(PlatformRegistry, ASaveUnderWayHoldsUpNoOtherRegistryCall)
{
    HKEY key = Create(u"Software\\Velmora\\Orbisk");
    const DWORD one = 1, two = 2;
    RegSetValueExW(key, u"N", 0, REG_DWORD, (const BYTE*)&one, 4);
    g_holdSave = true;
    g_saveHeld = false;
    TestRegistrySetSaveHook(&HoldBeforeTheSync);
    // Closing the key saves, so this call stays inside the hook. It needs a thread of its own
    // because the test has to go on making registry calls meanwhile.
    std::thread writer([key] { RegCloseKey(key); });
    for (int i = 0; i < 10000 && !g_saveHeld; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (!g_saveHeld)
    {
        // The hold is lifted and the thread joined before the test fails, since destroying a
        // thread that can still be joined ends the whole program.
        g_holdSave = false;
        writer.join();
        TestRegistrySetSaveHook(nullptr);
        FAIL() << "the save never reached its sync";
    }

    // The calls run on another thread so that waiting for them can be limited. The read must give
    // 1 from memory, and the close must report success although the first save still stands in the
    // hook.
    auto others = std::async(std::launch::async, [&] {
        HKEY again = Open(u"Software\\Velmora\\Orbisk");
        DWORD type = 0;
        std::vector<BYTE> data;
        bool read = again && Query(again, u"N", &type, &data) && data[0] == 1;
        RegSetValueExW(again, u"N", 0, REG_DWORD, (const BYTE*)&two, 4);
        return read && RegCloseKey(again) == ERROR_SUCCESS;
    });
    // The result is noted while the save is still held. Calling get first would hang for good if a
    // registry call did wait for that save, as nobody would then clear the flag.
    const bool returned = others.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    g_holdSave = false;
    writer.join();
    EXPECT_TRUE(returned) << "a registry call waited for the save under way";
    EXPECT_TRUE(others.get());
    TestRegistrySetSaveHook(nullptr);
    EXPECT_NE(ReadAll(file).find("\"N\"=dword:00000002"), std::string::npos) << ReadAll(file);
}

// Starts on a file that never reads keep the first copy and the most recent
// few, not one more for every start.
TEST_F(PlatformRegistry, CopiesOfAnUnreadableFileAreBounded)
{
    for (int start = 0; start < 12; ++start)
    {
        std::ofstream(file, std::ios::binary | std::ios::trunc) << "garbage " << start;
        TestRegistryReload();
    }
    auto bad = BadFiles();
    std::vector<std::string> texts;
    for (const auto& path : bad)
        texts.push_back(ReadAll(path));
    std::sort(texts.begin(), texts.end());
    // Of the twelve starts, the first copy and the last four remain. The list is sorted as text,
    // which puts 10 and 11 before 8 and 9.
    EXPECT_EQ(texts, (std::vector<std::string>{"garbage 0", "garbage 10", "garbage 11", "garbage 8", "garbage 9"}));
}

// A link is followed, never replaced: what it leads to is read and saved
// when it is a registry file, and left exactly as it is when it is not.
// The folder it led to, replaced by a link to another folder while the
// program runs, is not written into.
TEST_F(PlatformRegistry, ALinkedFileIsSavedWhereItLedWhenReadOrLeftAlone)
{
    const fs::path real = folder / "dotfiles";
    fs::create_directory(real);
    std::ofstream(real / "passwd") << "root:x:0:0:root:/root:/bin/bash\n";
    fs::create_symlink(real / "passwd", file);
    TestRegistryReload();
    // A file reached through a link that is not a registry is not moved aside like an unreadable
    // one. The save is refused instead, so the close below has to return an error and leave both
    // link and target unchanged.
    EXPECT_TRUE(BadFiles().empty());
    HKEY key = Create(u"Software\\Velmora");
    const DWORD number = 5;
    RegSetValueExW(key, u"N", 0, REG_DWORD, (const BYTE*)&number, 4);
    EXPECT_NE(RegCloseKey(key), ERROR_SUCCESS);
    EXPECT_EQ(ReadAll(real / "passwd"), "root:x:0:0:root:/root:/bin/bash\n");
    EXPECT_TRUE(fs::is_symlink(file));
    for (const auto& entry : fs::directory_iterator(real))
        EXPECT_EQ(entry.path().filename(), "passwd") << "nothing is kept aside or left beside it";

    // Removing the path takes away only the link, not the file it leads to. The next link then
    // points at a real registry file, whose content must change while the link stays a link.
    fs::remove(file);
    std::ofstream(real / "registry.reg") << "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Velmora]\n\"N\"=dword:00000001\n";
    fs::create_symlink(real / "registry.reg", file);
    TestRegistryReload();
    key = Open(u"Software\\Velmora");
    ASSERT_NE(key, nullptr);
    RegSetValueExW(key, u"N", 0, REG_DWORD, (const BYTE*)&number, 4);
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    EXPECT_TRUE(fs::is_symlink(file));
    EXPECT_NE(ReadAll(real / "registry.reg").find("\"N\"=dword:00000005"), std::string::npos);

    const DWORD kSix = 6;
    const fs::path other = folder / "other";
    fs::create_directory(other);
    // The folder that was read moves away, and its old name now leads to an empty one. The
    // registry's link still names the same path, so a save that simply followed it again would
    // write into the other folder; it has to fail instead.
    fs::rename(real, folder / "dotfiles-old");
    fs::create_directory_symlink(other, real);
    key = Open(u"Software\\Velmora");
    RegSetValueExW(key, u"N", 0, REG_DWORD, (const BYTE*)&kSix, 4);
    EXPECT_NE(RegCloseKey(key), ERROR_SUCCESS);
    EXPECT_TRUE(fs::is_empty(other)) << "the save went into the other folder";
}

// The reader against text a person might write by hand.
TEST(PlatformRegistryText, AcceptsWhatTheWriterWritesAndHandEdits)
{
    using namespace platform_detail;
    // The sample gathers what hand editing may bring: a byte order mark, CRLF line ends, a
    // comment, a blank line, capitals in a hexadecimal number, and the root in small letters. The
    // second heading spells the same keys differently and must join the first one's branch.
    const std::string text = "\xEF\xBB\xBFREGEDIT4\r\n"
                             "; a comment\r\n"
                             "\r\n"
                             "[hkey_current_user\\Software\\Velmora]\r\n"
                             "\"N\"=dword:0000002A\r\n"
                             "@=\"default\"\r\n"
                             "\"T\"=hex(2):41,00,00,00\r\n"
                             "[HKEY_CURRENT_USER\\software\\velmora\\Orbisk]\r\n";
    RegNode root;
    std::string error;
    ASSERT_TRUE(ParseRegistryText(text, &root, &error)) << error;
    // The root node stands for HKEY_CURRENT_USER itself, so its only child is Software. A second
    // child here would mean that the two spellings were kept as separate keys.
    ASSERT_EQ(root.Subkeys().size(), 1u);
    RegNode* velmora = root.Subkeys()[0]->FindSubkey(u"VELMORA");
    ASSERT_NE(velmora, nullptr);
    EXPECT_EQ(velmora->Subkeys().size(), 1u);
    ASSERT_EQ(velmora->Values().size(), 3u);
    // The values keep the order of the text. The number 0000002A is stored low byte first, "@"
    // becomes the value with the empty name, and the 2 in hex(2) is taken as the type.
    EXPECT_EQ(velmora->Values()[0].data, (std::vector<BYTE>{0x2A, 0, 0, 0}));
    EXPECT_EQ(velmora->Values()[1].name, u"");
    EXPECT_EQ(velmora->Values()[2].type, (DWORD)REG_EXPAND_SZ);

    // Writing and reading again gives the same text.
    const std::string written = WriteRegistryText(root);
    RegNode again;
    ASSERT_TRUE(ParseRegistryText(written, &again, &error)) << error;
    // Comparing the two texts stands in for comparing the trees: anything the writer drops or the
    // reader changes on the second pass makes them differ.
    EXPECT_EQ(WriteRegistryText(again), written);
}

} // namespace
