// Resources and strings from a table generated out of a small resource
// script, the module file name, and the generator's refusal of bad scripts.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/resourcetable.h"
#include "platform/windows.h"

// Checks Win32-style resource and string lookups against a table built from a small script. The
// fixture registers that table before each of its tests and takes it away afterwards, so lookups
// depend on this one shared registration. Load runs the find, load, lock and size calls in order
// and returns the bytes, which the tests compare with the source files under TEST_DATA_DIR. The
// script test does without the fixture: it runs the generator as a separate process and checks its
// exit status and its message.
const PLATFORM_RESOURCE_TABLE* TestResourceTable();

namespace
{

std::vector<BYTE> FileBytes(const std::string& name)
{
    // A name that cannot be opened gives an empty vector, the same as a file of zero bytes, so
    // callers must pass names that exist.
    std::ifstream in(std::string(TEST_DATA_DIR) + "/" + name, std::ios::binary);
    return std::vector<BYTE>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class PlatformResources : public ::testing::Test
{
protected:
    void SetUp() override { PlatformRegisterResources(TestResourceTable()); }
    void TearDown() override { PlatformRegisterResources(nullptr); }
    HMODULE module = GetModuleHandleW(nullptr);
};

// found is reported apart from the bytes because an empty resource and a missing one both return
// an empty vector. WAVE 8 is found with no bytes, while WAVE 7 is not found at all.
std::vector<BYTE> Load(HMODULE module, WORD id, LPCWSTR type, bool* found)
{
    HRSRC resource = FindResourceW(module, MAKEINTRESOURCEW(id), type);
    *found = resource != nullptr;
    if (!resource)
        return {};
    HGLOBAL data = LoadResource(module, resource);
    EXPECT_NE(data, nullptr);
    const BYTE* bytes = static_cast<const BYTE*>(LockResource(data));
    // The locked pointer carries no end mark, so the length has to come from SizeofResource.
    return std::vector<BYTE>(bytes, bytes + SizeofResource(module, resource));
}

TEST_F(PlatformResources, FindsEachResourceByTypeAndIdWithItsFileBytes)
{
    // Ids count per type: 7 exists under GIF and JPEG but not under WAVE, and 1 under ICON but not
    // under PTMOD. The lower-case gif row requires type names to match whatever their case.
    struct Case
    {
        WORD id;
        LPCWSTR type;
        const char* file; // null: must not be found
    } cases[] = {
        {7, u"GIF", "blob.bin"},  {7, u"JPEG", "blob.bin"}, {7, u"gif", "blob.bin"}, {8, u"WAVE", "empty.bin"},
        {1, u"ICON", "icon.bmp"}, {7, u"WAVE", nullptr},    {9, u"GIF", nullptr},     {1, u"PTMOD", nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.id));
        bool found = false;
        std::vector<BYTE> bytes = Load(module, c.id, c.type, &found);
        EXPECT_EQ(found, c.file != nullptr);
        if (c.file)
        {
            EXPECT_EQ(bytes, FileBytes(c.file));
        }
    }
}

TEST_F(PlatformResources, APictureOfTheChosenLanguageIsPreferred)
{
    // The list is tried from left to right. In fr:pt_BR:de nothing matches fr, so pt_BR wins over
    // the later de, while fr:de:pt stops at de. de_AT.UTF-8 falls back to the plain de entry, and
    // a list with no match gets the same file as an empty one.
    struct Case
    {
        const char* languages;
        const char* file;
    } cases[] = {
        {"", "blob.bin"},          {"fr", "blob.bin"},      {"de", "icon.bmp"},
        {"de_AT.UTF-8", "icon.bmp"}, {"pt_BR", "empty.bin"}, {"fr:pt_BR:de", "empty.bin"},
        {"fr:de:pt", "icon.bmp"},  {"C", "blob.bin"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.languages);
        PlatformSetResourceLanguages(c.languages);
        bool found = false;
        EXPECT_EQ(Load(module, 7, u"GIF", &found), FileBytes(c.file));
        EXPECT_TRUE(found);
        // a type without language entries is the same in every language
        EXPECT_EQ(Load(module, 7, u"JPEG", &found), FileBytes("blob.bin"));
    }
    // TearDown only takes away the table, so the language choice is cleared here before later
    // tests run.
    PlatformSetResourceLanguages("");
}

TEST_F(PlatformResources, NothingIsFoundWithoutARegisteredTable)
{
    PlatformRegisterResources(nullptr);
    EXPECT_EQ(FindResourceW(module, MAKEINTRESOURCEW(7), u"GIF"), nullptr);
    // The first unit starts as x, so finding zero there proves that a failed load still terminates
    // the buffer.
    WCHAR buffer[8] = {u'x'};
    EXPECT_EQ(LoadStringW(module, 10, buffer, 8), 0);
    EXPECT_EQ(buffer[0], 0);
}

TEST_F(PlatformResources, AHandleFromOutsideTheTableIsRefused)
{
    // The type and id equal those of a real entry, so a refusal has to rest on the handle's
    // address and not on its contents.
    PLATFORM_RESOURCE stray{"GIF", 7, nullptr, 5};
    EXPECT_EQ(LoadResource(module, reinterpret_cast<HRSRC>(&stray)), nullptr);
    EXPECT_EQ(SizeofResource(module, reinterpret_cast<HRSRC>(&stray)), 0u);
}

TEST_F(PlatformResources, LoadStringCopiesAtMostOneLessThanTheBufferAndTerminates)
{
    // bufferMax includes the terminator: 6 just holds the five letters of Hello and the zero, 5
    // cuts it to Hell, and 1 leaves room for the zero alone.
    struct Case
    {
        UINT id;
        int bufferMax;
        std::u16string expected;
    } cases[] = {
        {10, 256, u"Hello"},
        {10, 6, u"Hello"},
        {10, 5, u"Hell"},
        {10, 1, u""},
        {11, 256, u"She said \"hi\"\tand left"},
        {12, 256, u"Ünïcødé 🪐"},
        {13, 256, u"line\nbreak \\ back \"quoted\""},
        {14, 256, u""},
        {99, 256, u""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.id) + "/" + std::to_string(c.bufferMax));
        // 300 units are more than the largest bufferMax of 256, so the unit just past the stated
        // size can be read to see that its # survived.
        std::vector<WCHAR> buffer(300, u'#');
        int count = LoadStringW(module, c.id, buffer.data(), c.bufferMax);
        // The count is in UTF-16 units without the terminator. The planet sign in string 12 takes
        // two units, which makes that string 10 long.
        EXPECT_EQ(count, (int)c.expected.size());
        EXPECT_EQ(std::u16string(buffer.data()), c.expected);
        EXPECT_EQ(buffer[c.bufferMax], u'#') << "wrote past the buffer";
    }
}

TEST_F(PlatformResources, LoadStringWithoutABufferSizeGivesTheTextInPlace)
{
    const WCHAR* text = nullptr;
    // With a size of 0 the buffer argument is really the address of a pointer, hence the cast. The
    // text is then taken by count, without relying on a terminator.
    int count = LoadStringW(module, 13, reinterpret_cast<LPWSTR>(&text), 0);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::u16string(text, (size_t)count), u"line\nbreak \\ back \"quoted\"");
}

TEST_F(PlatformResources, ModuleFileNameIsTheExecutableAndTruncatesSafely)
{
    char path[4096];
    ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    ASSERT_GT(length, 0);
    // readlink adds no terminator, so the string is built from the returned length.
    std::string expected(path, (size_t)length);

    WCHAR name[512];
    DWORD got = GetModuleFileNameW(nullptr, name, 512);
    ASSERT_EQ(got, expected.size());
    EXPECT_EQ(std::string(name, name + got), expected); // the test's path is ASCII

    WCHAR small[6] = {u'#', u'#', u'#', u'#', u'#', u'#'};
    // A cut-off name returns the full buffer size, 5, although only four characters and the zero
    // fit.
    EXPECT_EQ(GetModuleFileNameW(nullptr, small, 5), 5u);
    EXPECT_EQ(std::u16string(small), std::u16string(expected.begin(), expected.begin() + 4));
    EXPECT_EQ(small[5], u'#');
}

TEST_F(PlatformResources, TheIconLoadsAsABitmap)
{
    EXPECT_NE(LoadIconW(module, MAKEINTRESOURCEW(1)), nullptr);
    // Id 7 exists under other types but not as an icon.
    EXPECT_EQ(LoadIconW(module, MAKEINTRESOURCEW(7)), nullptr);
}

// The generator stops with a message for scripts the program cannot use.
TEST(PlatformResourceScript, BadScriptsFailTheBuild)
{
    // 70000 is beyond 65535, the largest value a WORD holds. In the UTF-8 row, C3 opens a two-byte
    // sequence that 28 cannot continue.
    struct Case
    {
        const char* name;
        const char* script;
    } cases[] = {
        {"unknown type", "1 BITMAP \"icon.bmp\"\n"},
        {"duplicate id", "7 GIF \"blob.bin\"\n7 GIF \"icon.bmp\"\n"},
        {"missing file", "7 GIF \"nothing-here.gif\"\n"},
        {"path leaving the folder", "7 GIF \"../data/blob.bin\"\n"},
        {"absolute path", "7 GIF \"/etc/hostname\"\n"},
        {"id out of range", "70000 GIF \"blob.bin\"\n"},
        {"no END", "STRINGTABLE\nBEGIN\n1 \"a\"\n"},
        {"bad escape", "STRINGTABLE\nBEGIN\n1 \"a\\q\"\nEND\n"},
        {"duplicate string", "STRINGTABLE\nBEGIN\n1 \"a\"\n1 \"b\"\nEND\n"},
        {"bad UTF-8", "STRINGTABLE\nBEGIN\n1 \"\xC3\x28\"\nEND\n"},
    };
    const std::string scratch = std::getenv("ORBISK_SCRATCH") ? std::getenv("ORBISK_SCRATCH") : "/tmp";
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string script = scratch + "/bad.rc";
        // The stream is a temporary, so the script is flushed and closed at the end of this
        // statement, before the generator reads it.
        std::ofstream(script, std::ios::binary) << c.script;
        const std::string command = std::string(RCEMBED) + " " + script + " " + TEST_DATA_DIR + " " + scratch +
                                    "/bad.cpp 2>" + scratch + "/bad.err";
        EXPECT_NE(std::system(command.c_str()), 0);
        std::ifstream err(scratch + "/bad.err");
        std::string message((std::istreambuf_iterator<char>(err)), std::istreambuf_iterator<char>());
        // A generator that could not be started would also give a nonzero status, so the message
        // has to name the script too.
        EXPECT_NE(message.find("bad.rc:"), std::string::npos) << message;
    }
}

} // namespace
