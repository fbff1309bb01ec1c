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

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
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

// Hashing and comparing names without regard to case, as the registry does.
uint32_t FoldedHash(const std::u16string& name);
bool FoldedEqual(const std::u16string& a, const std::u16string& b);

// Where each name of a list stands. A short list is scanned; past a few
// names an open-addressed table of positions answers, so that a key of any
// size is read, searched and written in time that grows with its size, not
// with its square. nameAt (i) gives the list's name at position i.
class NameIndex
{
public:
    static constexpr size_t kScanned = 8;
    static constexpr size_t kNone = (size_t)-1;

    template <typename NameAt>
    size_t Find(const std::u16string& name, size_t count, NameAt nameAt) const
    {
        return Find(name, m_slots.empty() ? 0 : FoldedHash(name), count, nameAt);
    }
    // As above, with the name's FoldedHash already known.
    template <typename NameAt>
    size_t Find(const std::u16string& name, uint32_t hash, size_t count, NameAt nameAt) const
    {
        if (m_slots.empty())
        {
            for (size_t i = 0; i < count; ++i)
                if (FoldedEqual(nameAt(i), name))
                    return i;
            return kNone;
        }
        const size_t mask = m_slots.size() - 1;
        for (size_t at = hash & mask;; at = (at + 1) & mask)
        {
            const Slot& slot = m_slots[at];
            if (slot.position == 0)
                return kNone;
            if (slot.hash == hash && FoldedEqual(nameAt(slot.position - 1), name))
                return slot.position - 1;
        }
    }
    // After a name (of that FoldedHash) was appended: count names are in the
    // list now.
    template <typename NameAt>
    void Appended(size_t count, uint32_t hash, NameAt nameAt)
    {
        if (count <= kScanned)
            return;
        if (m_slots.empty())
        {
            // The list has grown past a scan (or is counted again): every
            // name goes in, at most half the slots taken.
            size_t size = 32;
            while (size < count * 2)
                size *= 2;
            m_slots.assign(size, Slot{});
            for (size_t i = 0; i + 1 < count; ++i)
                Place(FoldedHash(nameAt(i)), i);
        }
        else if (count * 2 > m_slots.size())
        {
            // Twice the size, at most half the slots taken; the names need
            // not be read again, their hashes are kept.
            std::vector<Slot> old(m_slots.size() * 2);
            old.swap(m_slots);
            for (const Slot& slot : old)
                if (slot.position != 0)
                    Place(slot.hash, slot.position - 1);
        }
        Place(hash, count - 1);
    }
    template <typename NameAt>
    void Appended(size_t count, NameAt nameAt)
    {
        Appended(count, FoldedHash(nameAt(count - 1)), nameAt);
    }
    // Forgets every position; a list that is built again must be Appended
    // from its first name on.
    void Clear() { m_slots.clear(); }

private:
    struct Slot
    {
        uint32_t hash = 0;
        uint32_t position = 0; // the list's position + 1; 0: free
    };
    void Place(uint32_t hash, size_t position)
    {
        const size_t mask = m_slots.size() - 1;
        size_t at = hash & mask;
        while (m_slots[at].position != 0)
            at = (at + 1) & mask;
        m_slots[at] = Slot{hash, (uint32_t)(position + 1)};
    }
    std::vector<Slot> m_slots;
};

// A key: its name as first given, its subkeys and values in creation order.
// Names are unique within a key without regard to case.
class RegNode : public std::enable_shared_from_this<RegNode>
{
public:
    std::u16string name;
    RegNode* parent = nullptr;

    const std::vector<std::shared_ptr<RegNode>>& Subkeys() const { return m_subkeys; }
    const std::vector<RegValue>& Values() const { return m_values; }

    RegNode* FindSubkey(const std::u16string& name) const;
    const RegValue* FindValue(const std::u16string& name) const;
    // Appends a new subkey (the caller checked that none has this name).
    RegNode* AddSubkey(std::u16string name);
    // Sets a value, keeping the place and the name's case of one that exists.
    void SetValue(std::u16string name, DWORD type, std::vector<BYTE> data);
    // Takes a subkey out, with everything below it; false when it is none of
    // this key's.
    bool RemoveSubkey(const RegNode* child);
    // Forgets every subkey and value.
    void Clear();

    // In characters and bytes, as the key information reports them.
    size_t LongestSubkeyName() const { return m_longestSubkey; }
    size_t LongestValueName() const { return m_longestValueName; }
    size_t LargestValueData() const;

private:
    std::vector<std::shared_ptr<RegNode>> m_subkeys;
    std::vector<RegValue> m_values;
    NameIndex m_subkeyIndex;
    NameIndex m_valueIndex;
    size_t m_longestSubkey = 0;
    size_t m_longestValueName = 0;
    // Known unless the largest value shrank since it was last counted.
    mutable size_t m_largestData = 0;
    mutable bool m_largestKnown = true;
};

// Limits that the reader enforces as the API does. No file the program
// writes comes near kMaxFileSize; a larger one is not read at all.
constexpr size_t kMaxKeyName = 255;
constexpr size_t kMaxValueName = 16383;
constexpr size_t kMaxValueData = 1024 * 1024;
constexpr size_t kMaxFileSize = 16u * 1024 * 1024;
constexpr size_t kMaxDepth = 512;

// A name the file can hold: valid UTF-16, no control characters, and for keys
// no backslash, not empty and not above the limit.
bool ValidKeyName(const std::u16string& name);
bool ValidValueName(const std::u16string& name);

// Reads the whole file into root (which must be empty). false with a short
// reason when the text is not a registry file this program wrote or could
// have written; root is then left empty. When stop is given and becomes true,
// reading ends soon after, false and root empty too.
bool ParseRegistryText(std::string_view text, RegNode* root, std::string* error,
                       const std::atomic<bool>* stop = nullptr);
// The file's text for the tree.
std::string WriteRegistryText(const RegNode& root);

} // namespace platform_detail
