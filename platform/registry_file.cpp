// Reading and writing the registry's text file (format: registry_file.h).

#include "platform/registry_file.h"

#include <algorithm>
#include <cstring>

#include "platform/internal.h"
#include "platform/utf8.h"
#include "platform/windows.h"

namespace platform_detail
{

// Holds the registry tree in memory and turns it into text and back. ParseRegistryText cuts the
// text into lines: ParseKeyLine finds or creates the node of a bracketed path and makes it the
// current key, and ParseValueLine stores into that key, so a value needs a key line before it.
// WriteRegistryText walks the tree with AppendKey and AppendValue, whose output those two parsers
// read. Lookups in a node go through its NameIndex, whose positions must match the order of the
// vector: appending keeps them right, while removing a subkey forces a rebuild.
uint32_t FoldedHash(const std::u16string& name)
{
    uint64_t hash = 1469598103934665603ull;
    for (char16_t c : name)
    {
        // Plain letters fold here; the rest as the registry folds them.
        const char16_t folded = c < 0x80 ? (c >= u'a' && c <= u'z' ? (char16_t)(c - 32) : c) : FoldCase(c);
        hash = (hash ^ folded) * 1099511628211ull;
    }
    // Multiplying carries differences only towards the high bits, while NameIndex picks a slot
    // from the low ones, so both halves are folded together before the cut to 32 bits.
    return (uint32_t)(hash ^ (hash >> 32));
}

// Must agree with FoldedHash: once NameIndex has a table it compares names only where the hashes
// match, so two names equal here but hashed apart would not be found.
bool FoldedEqual(const std::u16string& a, const std::u16string& b)
{
    return NamesEqual(a, b);
}

RegNode* RegNode::FindSubkey(const std::u16string& wanted) const
{
    size_t at = m_subkeyIndex.Find(wanted, m_subkeys.size(), [this](size_t i) -> const std::u16string& {
        return m_subkeys[i]->name;
    });
    return at == NameIndex::kNone ? nullptr : m_subkeys[at].get();
}

// The result points into the value vector, so it holds only until a SetValue that appends, or
// Clear. Subkey pointers survive growth of their list, as each node is its own heap object.
const RegValue* RegNode::FindValue(const std::u16string& wanted) const
{
    size_t at = m_valueIndex.Find(wanted, m_values.size(), [this](size_t i) -> const std::u16string& {
        return m_values[i].name;
    });
    return at == NameIndex::kNone ? nullptr : &m_values[at];
}

RegNode* RegNode::AddSubkey(std::u16string childName)
{
    auto child = std::make_shared<RegNode>();
    // Measured before the move in the next statement, after which childName can no longer be
    // relied on.
    m_longestSubkey = std::max(m_longestSubkey, childName.size());
    child->name = std::move(childName);
    // A plain pointer, because the parent already owns the child through m_subkeys; an owning
    // pointer upwards would form a cycle that is never freed.
    child->parent = this;
    m_subkeys.push_back(child);
    // Must follow the push_back: the index takes the new count and reads the new name at count -
    // 1.
    m_subkeyIndex.Appended(m_subkeys.size(), [this](size_t i) -> const std::u16string& { return m_subkeys[i]->name; });
    return child.get();
}

bool RegNode::RemoveSubkey(const RegNode* child)
{
    auto found = std::find_if(m_subkeys.begin(), m_subkeys.end(),
                              [child](const std::shared_ptr<RegNode>& s) { return s.get() == child; });
    if (found == m_subkeys.end())
        return false;
    // Every later subkey moves down by one here, so the positions held in the index no longer fit.
    m_subkeys.erase(found);
    // The index and the longest name are counted again over what is left.
    m_subkeyIndex.Clear();
    m_longestSubkey = 0;
    for (const auto& s : m_subkeys)
        m_longestSubkey = std::max(m_longestSubkey, s->name.size());
    // Appended reads the name at count - 1, so an empty list must not reach it. One call is enough
    // for the whole list: with the table cleared, it enters the earlier names too, or leaves a
    // short list to be scanned.
    if (!m_subkeys.empty())
        m_subkeyIndex.Appended(m_subkeys.size(), [this](size_t i) -> const std::u16string& { return m_subkeys[i]->name; });
    return true;
}

void RegNode::SetValue(std::u16string valueName, DWORD type, std::vector<BYTE> data)
{
    auto nameAt = [this](size_t i) -> const std::u16string& { return m_values[i].name; };
    // Hashed once for both the lookup and the append, and before valueName is moved away.
    const uint32_t hash = FoldedHash(valueName);
    size_t at = m_valueIndex.Find(valueName, hash, m_values.size(), nameAt);
    if (at != NameIndex::kNone)
    {
        RegValue& existing = m_values[at];
        // When a value of the largest size shrinks, the new maximum could be any other value's
        // size, so it is left to be counted on demand. With sizes 10 and 4, cutting the 10 to 2
        // clears the flag, and LargestValueData then finds 4.
        if (m_largestKnown && existing.data.size() == m_largestData && data.size() < m_largestData)
            m_largestKnown = false;
        existing.type = type;
        existing.data = std::move(data);
        // The size is read from existing, since data has been moved from by now.
        if (m_largestKnown)
            m_largestData = std::max(m_largestData, existing.data.size());
        return;
    }
    if (m_largestKnown)
        m_largestData = std::max(m_largestData, data.size());
    m_longestValueName = std::max(m_longestValueName, valueName.size());
    m_values.push_back(RegValue{std::move(valueName), type, std::move(data)});
    m_valueIndex.Appended(m_values.size(), hash, nameAt);
}

// Refreshes the cached maximum although it is const. The cache has no lock of its own, so callers
// on several threads must hold one.
size_t RegNode::LargestValueData() const
{
    if (!m_largestKnown)
    {
        m_largestData = 0;
        for (const auto& value : m_values)
            m_largestData = std::max(m_largestData, value.data.size());
        m_largestKnown = true;
    }
    return m_largestData;
}

// The node's own name and parent stay, so it keeps its place in the tree. Pointers to nodes below
// it are no longer valid unless a shared_ptr elsewhere keeps them alive.
void RegNode::Clear()
{
    m_subkeys.clear();
    m_values.clear();
    m_subkeyIndex.Clear();
    m_valueIndex.Clear();
    m_longestSubkey = 0;
    m_longestValueName = 0;
    m_largestData = 0;
    m_largestKnown = true;
}

namespace
{

// Strict UTF-8 of text[pos, end).
bool DecodeUtf8(std::string_view text, size_t pos, size_t end, std::u16string* out)
{
    return utf8::ToUtf16(text.data() + pos, end - pos, out);
}

// Gives -1 for anything but a hex digit. Callers test for a negative result, as 0 is a digit's
// value.
int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

const char kHex[] = "0123456789abcdef";

// Parses a quoted, escaped string starting at line[pos] == '"'. On success pos
// is just past the closing quote.
bool ParseQuoted(std::string_view line, size_t* pos, std::u16string* out, std::string* error)
{
    size_t i = *pos + 1;
    // Plain ASCII without escapes, what nearly every name and text is, goes
    // straight across.
    size_t plain = i;
    // Bytes of 0x80 and above end this scan whether char is signed or not: signed they are
    // negative and fail the lower bound, unsigned they fail the upper one.
    while (plain < line.size() && line[plain] != '"' && line[plain] != '\\' && line[plain] >= 0x20 &&
           line[plain] < 0x7F)
        ++plain;
    if (plain < line.size() && line[plain] == '"')
    {
        out->assign(line.begin() + (ptrdiff_t)i, line.begin() + (ptrdiff_t)plain);
        *pos = plain + 1;
        return true;
    }
    // The general path starts again at i, as the scan above stored nothing. Bytes are collected
    // first and decoded at the end because one character may come from several escapes: \xc3\xa9
    // gives two bytes that together are U+00E9. A lone \xff gets this far and is then refused by
    // the decoder.
    std::string raw; // unescaped UTF-8
    for (;;)
    {
        if (i >= line.size())
        {
            *error = "unterminated string";
            return false;
        }
        char c = line[i];
        if (c == '"')
            break;
        // AppendQuoted writes these bytes as escapes, so a raw one cannot have come from it.
        if ((unsigned char)c < 0x20 || c == 0x7F)
        {
            *error = "raw control character in a string";
            return false;
        }
        if (c != '\\')
        {
            raw.push_back(c);
            ++i;
            continue;
        }
        if (i + 1 >= line.size())
        {
            *error = "unterminated escape";
            return false;
        }
        char e = line[i + 1];
        i += 2;
        switch (e)
        {
        case '\\':
            raw.push_back('\\');
            break;
        case '"':
            raw.push_back('"');
            break;
        case 'n':
            raw.push_back('\n');
            break;
        case 'r':
            raw.push_back('\r');
            break;
        case 't':
            raw.push_back('\t');
            break;
        case 'x': {
            // A digit beyond the end of the line counts as -1, so an escape that is cut off fails
            // in the same test as one with a wrong digit.
            int hi = i < line.size() ? HexDigit(line[i]) : -1;
            int lo = i + 1 < line.size() ? HexDigit(line[i + 1]) : -1;
            if (hi < 0 || lo < 0)
            {
                *error = "bad \\x escape";
                return false;
            }
            raw.push_back((char)(hi * 16 + lo));
            i += 2;
            break;
        }
        default:
            *error = "unknown escape";
            return false;
        }
    }
    if (!DecodeUtf8(raw, 0, raw.size(), out))
    {
        *error = "malformed UTF-8";
        return false;
    }
    *pos = i + 1;
    return true;
}

// Comma-separated hex bytes from line[pos] to the end of the line.
bool ParseHexBytes(std::string_view line, size_t pos, std::vector<BYTE>* out, std::string* error)
{
    out->clear();
    // Nothing after the colon means a value with no data, which is how AppendValue writes one.
    if (pos == line.size())
        return true;
    for (;;)
    {
        if (pos + 2 > line.size())
        {
            *error = "short hex byte";
            return false;
        }
        int hi = HexDigit(line[pos]);
        int lo = HexDigit(line[pos + 1]);
        if (hi < 0 || lo < 0)
        {
            *error = "bad hex byte";
            return false;
        }
        // Tested before the push, so data of exactly kMaxValueData bytes is still accepted.
        if (out->size() >= kMaxValueData)
        {
            *error = "value data above the limit";
            return false;
        }
        out->push_back((BYTE)(hi * 16 + lo));
        pos += 2;
        if (pos == line.size())
            return true;
        // A comma must have another byte after it: "00,ff" passes, while "00," and "00 ff" are
        // refused.
        if (line[pos] != ',' || pos + 1 == line.size())
        {
            *error = "bad hex list";
            return false;
        }
        ++pos;
    }
}

// Leaves *current untouched unless the whole line is good. Parents that had no line of their own
// are created along the way.
bool ParseKeyLine(std::string_view line, RegNode* root, RegNode** current, std::string* error)
{
    if (line.size() < 2 || line.back() != ']')
    {
        *error = "bad key line";
        return false;
    }
    std::u16string path;
    if (!DecodeUtf8(line, 1, line.size() - 1, &path))
    {
        *error = "malformed UTF-8";
        return false;
    }
    std::vector<std::u16string> parts;
    size_t start = 0;
    for (;;)
    {
        size_t slash = path.find(u'\\', start);
        // Empty parts are kept, so a doubled or trailing backslash yields an empty name, which
        // ValidKeyName refuses below. At least one part is always pushed, so parts[0] exists.
        parts.push_back(path.substr(start, slash == std::u16string::npos ? std::u16string::npos : slash - start));
        if (slash == std::u16string::npos)
            break;
        start = slash + 1;
    }
    if (!NamesEqual(parts[0], u"HKEY_CURRENT_USER"))
    {
        *error = "key outside HKEY_CURRENT_USER";
        return false;
    }
    // The count includes HKEY_CURRENT_USER itself, so 512 parts allow 511 levels below the root.
    // This also bounds how deep AppendKey recurses over a tree as it was read.
    if (parts.size() > kMaxDepth)
    {
        *error = "key path too deep";
        return false;
    }
    RegNode* node = root;
    for (size_t i = 1; i < parts.size(); ++i)
    {
        if (!ValidKeyName(parts[i]))
        {
            *error = "bad key name";
            return false;
        }
        // A key that appears twice, even in different case, leads to the same node: its values are
        // merged and the first spelling of the name stays.
        RegNode* child = node->FindSubkey(parts[i]);
        node = child ? child : node->AddSubkey(parts[i]);
    }
    *current = node;
    return true;
}

bool ParseValueLine(std::string_view line, RegNode* current, std::string* error)
{
    if (!current)
    {
        *error = "value before any key";
        return false;
    }
    std::u16string name;
    size_t pos = 0;
    // Reading line[0] needs a line that is not empty, which the caller has made sure of. The name
    // stays empty for '@'.
    if (line[0] == '@')
    {
        pos = 1;
    }
    else
    {
        if (!ParseQuoted(line, &pos, &name, error))
            return false;
        // ValidValueName lets an empty name pass, so it is refused here: the unnamed value is
        // spelled only as '@'.
        if (name.empty() || !ValidValueName(name))
        {
            *error = "bad value name";
            return false;
        }
    }
    if (pos >= line.size() || line[pos] != '=')
    {
        *error = "missing '='";
        return false;
    }
    // pos may now equal line.size(). The compare calls below accept that position and match
    // nothing, so the line ends as an unknown value form.
    ++pos;
    DWORD type;
    std::vector<BYTE> data;
    if (pos < line.size() && line[pos] == '"')
    {
        std::u16string text;
        if (!ParseQuoted(line, &pos, &text, error))
            return false;
        if (pos != line.size())
        {
            *error = "text after a string";
            return false;
        }
        // The limit counts bytes with the terminator: 524287 characters make (524287 + 1) * 2 =
        // 1048576 and just fit. A null inside the text is refused, as AsText never gives such data
        // the text form.
        if (text.find(u'\0') != std::u16string::npos || (text.size() + 1) * 2 > kMaxValueData)
        {
            *error = "bad string value";
            return false;
        }
        type = REG_SZ;
        // resize fills with zeros, so the last two bytes already are the terminator and the loop
        // need not write it.
        data.resize((text.size() + 1) * 2);
        for (size_t i = 0; i < text.size(); ++i)
        {
            data[2 * i] = (BYTE)(text[i] & 0xFF);
            data[2 * i + 1] = (BYTE)(text[i] >> 8);
        }
    }
    else if (line.compare(pos, 6, "dword:") == 0)
    {
        pos += 6;
        if (line.size() - pos != 8)
        {
            *error = "bad dword";
            return false;
        }
        DWORD number = 0;
        for (size_t i = 0; i < 8; ++i)
        {
            int d = HexDigit(line[pos + i]);
            if (d < 0)
            {
                *error = "bad dword";
                return false;
            }
            number = (number << 4) | (DWORD)d;
        }
        type = REG_DWORD;
        // Low byte first whatever the machine's own order: 12345678 becomes the bytes 78 56 34 12,
        // which AppendValue puts together the same way.
        data = {(BYTE)number, (BYTE)(number >> 8), (BYTE)(number >> 16), (BYTE)(number >> 24)};
    }
    else if (line.compare(pos, 4, "hex:") == 0)
    {
        type = REG_BINARY;
        if (!ParseHexBytes(line, pos + 4, &data, error))
            return false;
    }
    else if (line.compare(pos, 4, "hex(") == 0)
    {
        pos += 4;
        size_t close = line.find(')', pos);
        // One to eight digits, so the type fits 32 bits, with the colon right after the bracket.
        // That close + 1 lies within the line is checked before the character there is read.
        if (close == std::string::npos || close == pos || close - pos > 8 || close + 1 >= line.size() ||
            line[close + 1] != ':')
        {
            *error = "bad hex type";
            return false;
        }
        type = 0;
        for (size_t i = pos; i < close; ++i)
        {
            int d = HexDigit(line[i]);
            if (d < 0)
            {
                *error = "bad hex type";
                return false;
            }
            type = (type << 4) | (DWORD)d;
        }
        if (!ParseHexBytes(line, close + 2, &data, error))
            return false;
    }
    else
    {
        *error = "unknown value form";
        return false;
    }
    // If a name comes twice under one key, the later line wins, while the place and spelling of
    // the first remain.
    current->SetValue(std::move(name), type, std::move(data));
    return true;
}

void AppendQuoted(const std::u16string& text, std::string* out)
{
    out->push_back('"');
    // The bytes must be unsigned: those of 0x80 and above then reach the default case and go out
    // unchanged, where negative ones would pass the c < 0x20 test and be escaped.
    for (unsigned char c : ToUtf8(text.data(), text.size()))
    {
        switch (c)
        {
        case '\\':
            *out += "\\\\";
            break;
        case '"':
            *out += "\\\"";
            break;
        case '\n':
            *out += "\\n";
            break;
        case '\r':
            *out += "\\r";
            break;
        case '\t':
            *out += "\\t";
            break;
        default:
            if (c < 0x20 || c == 0x7F)
            {
                *out += "\\x";
                // High digit first, as ParseQuoted reads it: 0x7F becomes \x7f.
                out->push_back(kHex[c >> 4]);
                out->push_back(kHex[c & 15]);
            }
            else
            {
                out->push_back((char)c);
            }
        }
    }
    out->push_back('"');
}

// The text of a REG_SZ value when its bytes are exactly a terminated string.
bool AsText(const std::vector<BYTE>& data, std::u16string* text)
{
    if (data.size() < 2 || data.size() % 2 != 0)
        return false;
    text->clear();
    const size_t count = data.size() / 2;
    for (size_t i = 0; i < count; ++i)
    {
        char16_t c = (char16_t)(data[2 * i] | (data[2 * i + 1] << 8));
        // The last unit must be the only null. Bytes 41 00 00 00 give "A"; 41 00 alone has no
        // terminator and is left to the hex form. An unpaired surrogate fails ValidUtf16, since
        // strict UTF-8 could not carry it back.
        if (i + 1 == count)
            return c == 0 && utf8::ValidUtf16(text->data(), text->size());
        if (c == 0)
            return false;
        text->push_back(c);
    }
    return false;
}

void AppendValue(const RegValue& value, std::string* out)
{
    if (value.name.empty())
        out->push_back('@');
    else
        AppendQuoted(value.name, out);
    out->push_back('=');
    std::u16string text;
    if (value.type == REG_SZ && AsText(value.data, &text))
    {
        AppendQuoted(text, out);
    }
    else if (value.type == REG_DWORD && value.data.size() == 4)
    {
        // Only four bytes fit this form; a REG_DWORD of another length falls through to hex(4):
        // and keeps its exact bytes.
        DWORD number = (DWORD)value.data[0] | ((DWORD)value.data[1] << 8) | ((DWORD)value.data[2] << 16) |
                       ((DWORD)value.data[3] << 24);
        char buffer[16];
        std::snprintf(buffer, sizeof buffer, "dword:%08x", number);
        *out += buffer;
    }
    else
    {
        if (value.type == REG_BINARY)
        {
            *out += "hex:";
        }
        else
        {
            // The type is in hex, as ParseValueLine reads it, so a REG_SZ that is not clean text
            // starts with hex(1):. Eight digits at most make 14 characters and the null, which fit
            // the buffer.
            char buffer[20];
            std::snprintf(buffer, sizeof buffer, "hex(%x):", value.type);
            *out += buffer;
        }
        for (size_t i = 0; i < value.data.size(); ++i)
        {
            if (i)
                out->push_back(',');
            out->push_back(kHex[value.data[i] >> 4]);
            out->push_back(kHex[value.data[i] & 15]);
        }
    }
    out->push_back('\n');
}

// Each key line carries the full path, so path grows with every level. A key without values still
// gets its line, or it would be lost on reading.
void AppendKey(const RegNode& node, const std::string& path, std::string* out)
{
    *out += "\n[" + path + "]\n";
    // Values must come before the subkeys: a subkey's line changes the reader's current key, and
    // values after it would land there.
    for (const auto& value : node.Values())
        AppendValue(value, out);
    for (const auto& child : node.Subkeys())
        AppendKey(*child, path + "\\" + ToUtf8(child->name.data(), child->name.size()), out);
}

} // namespace

// Key lines have no escapes and ParseKeyLine splits at backslashes, so neither a control character
// nor a backslash could be read back as part of a name.
bool ValidKeyName(const std::u16string& name)
{
    if (name.empty() || name.size() > kMaxKeyName || !utf8::ValidUtf16(name.data(), name.size()))
        return false;
    for (char16_t c : name)
        if (c < 0x20 || c == 0x7F || c == u'\\')
            return false;
    return true;
}

// Looser than ValidKeyName: value names are quoted and escaped, so control characters other than
// null are allowed, and an empty name stands for the unnamed value.
bool ValidValueName(const std::u16string& name)
{
    return name.size() <= kMaxValueName && name.find(u'\0') == std::u16string::npos &&
           utf8::ValidUtf16(name.data(), name.size());
}

bool ParseRegistryText(std::string_view text, RegNode* root, std::string* error, const std::atomic<bool>* stop)
{
    std::string ignored;
    if (!error)
        error = &ignored;
    // Clear also destroys the node that current points to, so each use returns at once.
    auto fail = [&](const std::string& why, size_t lineNumber) {
        *error = why + " (line " + std::to_string(lineNumber) + ")";
        root->Clear();
        return false;
    };
    if (text.size() > kMaxFileSize)
        return fail("file above the size limit", 0);
    size_t pos = 0;
    // A UTF-8 byte order mark is skipped, or the first line would not equal REGEDIT4.
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0)
        pos = 3;
    RegNode* current = nullptr;
    size_t lineNumber = 0;
    while (pos < text.size())
    {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        // After a last line without a line end this is one past text.size(), which ends the loop.
        pos = end + 1;
        ++lineNumber;
        // Looked at once in 4096 lines, so a shorter text is read to its end even if stop is set.
        // Relaxed order is enough, as no other data is handed over through the flag.
        if (stop && lineNumber % 4096 == 0 && stop->load(std::memory_order_relaxed))
            return fail("reading stopped", lineNumber);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (lineNumber == 1)
        {
            if (line != "REGEDIT4")
                return fail("not a registry file", lineNumber);
            continue;
        }
        // The search also gives npos for an empty line, so line[0] is read only when there is a
        // character.
        if (line.find_first_not_of(" \t") == std::string_view::npos || line[0] == ';')
            continue;
        std::string why;
        bool ok;
        if (line[0] == '[')
            ok = ParseKeyLine(line, root, &current, &why);
        else if (line[0] == '"' || line[0] == '@')
            ok = ParseValueLine(line, current, &why);
        else
        {
            ok = false;
            why = "unexpected line";
        }
        if (!ok)
            return fail(why, lineNumber);
    }
    // Reached only with empty text or a byte order mark alone, where the loop never saw a first
    // line.
    if (lineNumber == 0)
        return fail("not a registry file", 0);
    return true;
}

std::string WriteRegistryText(const RegNode& root)
{
    std::string out = "REGEDIT4\n";
    // The root's line is needed only for its own values: subkey lines give the full path, and
    // ParseKeyLine starts at the root anyway.
    if (!root.Values().empty())
    {
        out += "\n[HKEY_CURRENT_USER]\n";
        for (const auto& value : root.Values())
            AppendValue(value, &out);
    }
    for (const auto& child : root.Subkeys())
        AppendKey(*child, "HKEY_CURRENT_USER\\" + ToUtf8(child->name.data(), child->name.size()), &out);
    return out;
}

} // namespace platform_detail
