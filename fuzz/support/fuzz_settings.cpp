// The settings store and the registry key over a registry file of any bytes:
// loading, reading every value and saving must stay within their buffers.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/testcontrol.h"
#include "platform/windows.h"
#include "support/RegKey.h"
#include "support/Settings.h"
#include "support/RegistryLayout.h"

namespace
{
// A folder of this run's own: a file the registry cannot read is kept beside
// it under another name, and the folder is emptied after every input.
struct CFolder
{
    CFolder()
    {
        char name[] = "/tmp/orbisk-fuzz-settings-XXXXXX";
        if (mkdtemp(name))
            path = name;
    }
    ~CFolder()
    {
        std::error_code ignored;
        if (!path.empty())
            std::filesystem::remove_all(path, ignored);
    }
    std::string path;
};

const std::string& Folder()
{
    static const CFolder folder;
    return folder.path;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = Folder() + "/registry.reg";
    if (FILE* file = std::fopen(path.c_str(), "wb"))
    {
        std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
    TestRegistryUseFile(path);

    const WCHAR* key = SETTINGS_KEY_PATH;
    CSettings store;
    store.Load(HKEY_CURRENT_USER, key);
    for (int i = 0; i < store.Count(); ++i)
        (void)store.At(i)->text.Length();

    CRegKey reg;
    if (reg.Open(HKEY_CURRENT_USER, key))
    {
        CWideString name, text;
        DWORD number = 0;
        for (DWORD i = 0; i < reg.ValueCount(); ++i)
        {
            DWORD type = 0, bytes = 0;
            if (!reg.EnumValue(i, name, &type, nullptr, &bytes))
                break;
            reg.GetString(name.CStr(), text);
            reg.GetDword(name.CStr(), number);
        }
        for (DWORD i = 0; reg.EnumKey(i, name); ++i)
        {
        }
        reg.Close();
    }
    store.Clear();
    TestRegistryUseFile(Folder() + "/none.reg");
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(Folder(), ignored))
        std::filesystem::remove(entry.path(), ignored);
    return 0;
}
