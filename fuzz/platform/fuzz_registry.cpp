// The registry file reader against arbitrary bytes. Whatever it accepts must
// write out as text it reads back to the same tree (the writer's output is a
// fixed point), and nothing it rejects may leave anything behind.

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/registry_file.h"

using namespace platform_detail;

namespace
{

bool SameTree(const RegNode& a, const RegNode& b)
{
    const auto& values = a.Values();
    const auto& others = b.Values();
    if (a.name != b.name || values.size() != others.size() || a.Subkeys().size() != b.Subkeys().size())
        return false;
    for (size_t i = 0; i < values.size(); ++i)
    {
        if (values[i].name != others[i].name || values[i].type != others[i].type || values[i].data != others[i].data)
            return false;
        // Every value is found by its name, whatever its case.
        if (b.FindValue(values[i].name) != &others[i])
            return false;
    }
    if (a.LongestValueName() != b.LongestValueName() || a.LargestValueData() != b.LargestValueData() ||
        a.LongestSubkeyName() != b.LongestSubkeyName())
        return false;
    for (size_t i = 0; i < a.Subkeys().size(); ++i)
        if (!SameTree(*a.Subkeys()[i], *b.Subkeys()[i]) || b.FindSubkey(a.Subkeys()[i]->name) != b.Subkeys()[i].get())
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    RegNode root;
    std::string error;
    if (!ParseRegistryText(text, &root, &error))
    {
        if (!root.Subkeys().empty() || !root.Values().empty() || error.empty())
            __builtin_trap();
        return 0;
    }
    const std::string written = WriteRegistryText(root);
    RegNode again;
    if (!ParseRegistryText(written, &again, &error) || !SameTree(root, again) ||
        WriteRegistryText(again) != written)
        __builtin_trap();
    return 0;
}
