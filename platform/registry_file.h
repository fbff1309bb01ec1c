// The registry's tree in memory and its text file.
//
// The file is UTF-8 with LF line ends in the registry export syntax:
//
//   REGEDIT4
//
//   [HKEY_CURRENT_USER\Software\Velmora\Orbisk]
//   "SOUND_ONOFF"=dword:00000001
//   "PLAYER_NAME"="Ada \"the\" Lovelace\\n"
//   "BLOB"=hex:00,ff
//   "OTHER"=hex(b):01,00,00,00,00,00,00,00
//   @="the key's unnamed value"
//
// Keys come in creation order, each after its parent; values in creation
// order under their key. Texts escape \\ and \" and control characters (\n,
// \r, \t, else \xHH). A REG_SZ value is written as text only when its bytes
// are exactly a terminated UTF-16 string that UTF-8 can carry; anything else,
// and every type but REG_SZ and a 4-byte REG_DWORD, is written as hex bytes,
// so every value reads back byte for byte.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/wintypes.h"

namespace platform_detail
{

struct RegValue
{
    std::u16string name;
    DWORD type = 0;
    std::vector<BYTE> data;
};

struct RegNode
{
    std::u16string name;
    RegNode* parent = nullptr;
    std::vector<std::shared_ptr<RegNode>> subkeys; // creation order
    std::vector<RegValue> values;                  // creation order

    RegNode* FindSubkey(const std::u16string& name) const;
    RegValue* FindValue(const std::u16string& name);
    // Appends a new subkey (the caller checked that none has this name).
    RegNode* AddSubkey(const std::u16string& name);
    // Sets a value, keeping the place of one that exists.
    void SetValue(const std::u16string& name, DWORD type, std::vector<BYTE> data);
};

// Limits that the reader enforces as the API does.
constexpr size_t kMaxKeyName = 255;
constexpr size_t kMaxValueName = 16383;
constexpr size_t kMaxValueData = 1024 * 1024;
constexpr size_t kMaxFileSize = 64u * 1024 * 1024;
constexpr size_t kMaxDepth = 512;

// A name the file can hold: valid UTF-16, no control characters, and for keys
// no backslash, not empty and not above the limit.
bool ValidKeyName(const std::u16string& name);
bool ValidValueName(const std::u16string& name);

// Reads the whole file into root (which must be empty). false with a short
// reason when the text is not a registry file this program wrote or could
// have written; root is then left empty.
bool ParseRegistryText(const std::string& text, RegNode* root, std::string* error);
// The file's text for the tree.
std::string WriteRegistryText(const RegNode& root);

} // namespace platform_detail
