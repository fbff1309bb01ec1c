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
    if (a.name != b.name || a.values.size() != b.values.size() || a.subkeys.size() != b.subkeys.size())
        return false;
    for (size_t i = 0; i < a.values.size(); ++i)
        if (a.values[i].name != b.values[i].name || a.values[i].type != b.values[i].type ||
            a.values[i].data != b.values[i].data)
            return false;
    for (size_t i = 0; i < a.subkeys.size(); ++i)
        if (!SameTree(*a.subkeys[i], *b.subkeys[i]))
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
        if (!root.subkeys.empty() || !root.values.empty() || error.empty())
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
