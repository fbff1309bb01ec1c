/*
 * Turns a resource script and the files it lists into a table registered with the platform layer.
 * ParseScript walks the text line by line with a small state machine, using the number, quoting
 * and UTF-8 helpers, and collects entries, strings and the first error. The RegisteredScript
 * constructor then reads the listed files and fills a table of raw pointers into its own vectors,
 * so those vectors must be complete before the pointers are taken and must stay unchanged while
 * the table is in use. File problems are gathered as text and do not stop the load; the destructor
 * withdraws a table it registered.
 */
#include "tests/resources/ScriptTable.h"

#include <cctype>
#include <fstream>
#include <sstream>

namespace restest
{
namespace
{

std::string Trim(const std::string& s)
{
    size_t a = 0, b = s.size();
    // isspace is undefined for negative values, which UTF-8 bytes give where char is signed, hence
    // the cast. Trimming also drops the '\r' of CRLF lines.
    while (a < b && std::isspace(static_cast<unsigned char>(s[a])))
        ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1])))
        --b;
    return s.substr(a, b - a);
}

// Appends the UTF-16 form of UTF-8 text; false on a malformed sequence.
bool AppendUtf8(std::u16string& out, const std::string& in)
{
    for (size_t i = 0; i < in.size();)
    {
        unsigned char c = static_cast<unsigned char>(in[i]);
        char32_t cp;
        int more;
        if (c < 0x80)
            cp = c, more = 0;
        else if ((c & 0xE0) == 0xC0)
            cp = c & 0x1F, more = 1;
        else if ((c & 0xF0) == 0xE0)
            cp = c & 0x0F, more = 2;
        else if ((c & 0xF8) == 0xF0)
            cp = c & 0x07, more = 3;
        else
            return false;
        // The last continuation byte sits at i + more, so a sequence cut short by the end fails
        // before the loop reads past it: a lone 0xC3 gives 0 + 1 >= 1.
        if (i + static_cast<size_t>(more) >= in.size() && more > 0)
            return false;
        for (int k = 1; k <= more; ++k)
        {
            unsigned char d = static_cast<unsigned char>(in[i + k]);
            if ((d & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (d & 0x3F);
        }
        i += 1 + more;
        if (cp >= 0x10000)
        {
            // Splits a code point above the 16-bit range into a surrogate pair: U+1F680 becomes
            // 0xF680, whose upper part 0x3D gives 0xD83D and lower ten bits 0x280 give 0xDE80.
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        }
        else
            out.push_back(static_cast<char16_t>(cp));
    }
    return true;
}

// Reads a quoted text starting at s[pos] == '"'; pos ends after the closing quote.
bool QuotedText(const std::string& s, size_t& pos, std::string& out)
{
    if (pos >= s.size() || s[pos] != '"')
        return false;
    ++pos;
    while (pos < s.size())
    {
        char c = s[pos++];
        if (c == '"')
        {
            // pos is already past the first quote, so one look ahead decides: another quote is a
            // literal one (a""b reads as a"b), anything else ends the text.
            if (pos < s.size() && s[pos] == '"')
            {
                out.push_back('"');
                ++pos;
                continue;
            }
            return true;
        }
        if (c == '\\' && pos < s.size())
        {
            char e = s[pos++];
            switch (e)
            {
            case 'n': out.push_back('\n'); break;
            case 't': out.push_back('\t'); break;
            case '\\': out.push_back('\\'); break;
            case '"': out.push_back('"'); break;
            default: return false;
            }
            continue;
        }
        out.push_back(c);
    }
    return false;
}

bool LeadingId(const std::string& s, size_t& pos, int& id)
{
    size_t start = pos;
    long v = 0;
    while (pos < s.size() && std::isdigit(static_cast<unsigned char>(s[pos])))
    {
        v = v * 10 + (s[pos] - '0');
        // Checked after each digit, so v cannot overflow however long the number is, and an
        // accepted id fits the WORD it is cast to later.
        if (v > 65535)
            return false;
        ++pos;
    }
    id = static_cast<int>(v);
    return pos > start;
}

void SkipBlanks(const std::string& s, size_t& pos)
{
    while (pos < s.size() && (s[pos] == ' ' || s[pos] == '\t'))
        ++pos;
}

} // namespace

std::string ReadFile(const std::string& path, bool* ok)
{
    std::ifstream in(path, std::ios::binary);
    if (ok)
        *ok = static_cast<bool>(in);
    // An empty file that opens is reported as ok and also returns an empty string, so a caller
    // that needs content has to test for both.
    if (!in)
        return std::string();
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

Script ParseScript(const std::string& text)
{
    Script script;
    std::istringstream in(text);
    std::string raw;
    enum { OUTSIDE, WANT_BEGIN, INSIDE, DONE } state = OUTSIDE;
    int lineNo = 0;
    // Keeps the first error and lets parsing go on, so entries after a bad line are still
    // collected.
    auto fail = [&](const std::string& why) {
        if (script.error.empty())
            script.error = "line " + std::to_string(lineNo) + ": " + why;
    };
    while (std::getline(in, raw))
    {
        ++lineNo;
        std::string line = Trim(raw);
        // Runs before the state checks, so blank and comment lines may also stand between
        // STRINGTABLE and BEGIN.
        if (line.empty() || line.rfind("//", 0) == 0)
            continue;
        if (state == WANT_BEGIN)
        {
            if (line != "BEGIN")
                fail("BEGIN expected");
            state = INSIDE;
            continue;
        }
        if (line == "STRINGTABLE")
        {
            if (state != OUTSIDE)
                fail("a second string table");
            state = WANT_BEGIN;
            continue;
        }
        // Outside a table END is no keyword; it falls through and is reported as a line without an
        // id.
        if (state == INSIDE && line == "END")
        {
            state = DONE;
            continue;
        }
        size_t pos = 0;
        int id = 0;
        if (!LeadingId(line, pos, id))
        {
            fail("an id expected");
            continue;
        }
        SkipBlanks(line, pos);
        if (state == INSIDE)
        {
            std::string utf8;
            std::u16string wide;
            // The order matters: the rest of the line is examined from the pos QuotedText left,
            // and the conversion runs only on a text that was closed with nothing after it.
            if (!QuotedText(line, pos, utf8) || Trim(line.substr(pos)) != "" || !AppendUtf8(wide, utf8))
                fail("a quoted text expected");
            script.strings.push_back(ScriptString{id, wide});
            continue;
        }
        size_t typeStart = pos;
        while (pos < line.size() && std::isupper(static_cast<unsigned char>(line[pos])))
            ++pos;
        std::string type = line.substr(typeStart, pos - typeStart);
        SkipBlanks(line, pos);
        std::string path;
        if (type.empty() || !QuotedText(line, pos, path))
        {
            fail("`<id> <TYPE> \"<path>\" [language]` expected");
            continue;
        }
        // Whatever follows the path must be a language of letters and underscores. None at all
        // passes, while a trailing "//" comment is an error.
        const std::string language = Trim(line.substr(pos));
        bool code = true;
        for (char c : language)
            code = code && (std::isalpha(static_cast<unsigned char>(c)) || c == '_');
        if (!code)
        {
            fail("`<id> <TYPE> \"<path>\" [language]` expected");
            continue;
        }
        script.entries.push_back(ScriptEntry{id, type, path, lineNo, language});
    }
    if (state == WANT_BEGIN || state == INSIDE)
        fail("the string table is not closed");
    return script;
}

RegisteredScript::RegisteredScript(const std::string& folder, bool registerTable)
{
    bool ok = false;
    std::string text = ReadFile(folder + "/orbisk.rc", &ok);
    // A script that cannot be read leaves text empty, so the object is still built, with an empty
    // table and this problem noted.
    if (!ok)
        problems_ += "cannot read " + folder + "/orbisk.rc\n";
    script_ = ParseScript(text);
    data_.reserve(script_.entries.size());
    typeNames_.reserve(script_.entries.size());
    for (const ScriptEntry& e : script_.entries)
    {
        bool read = false;
        std::string bytes = ReadFile(folder + "/" + e.path, &read);
        if (!read || bytes.empty())
            problems_ += "cannot read " + e.path + "\n";
        // An unreadable file still adds an empty block, because data_, typeNames_ and the entries
        // are matched by index below.
        data_.emplace_back(bytes.begin(), bytes.end());
        typeNames_.push_back(e.type);
    }
    // Pointers are taken in a second pass, when the vectors no longer grow; a vector that moved
    // its strings could leave earlier c_str() results dangling.
    for (size_t i = 0; i < script_.entries.size(); ++i)
        resources_.push_back(PLATFORM_RESOURCE{typeNames_[i].c_str(),
                                               static_cast<WORD>(script_.entries[i].id),
                                               data_[i].data(), static_cast<DWORD>(data_[i].size()),
                                               script_.entries[i].language.empty()
                                                   ? nullptr
                                                   : script_.entries[i].language.c_str()});
    for (const ScriptString& s : script_.strings)
        strings_.push_back(PLATFORM_STRING{static_cast<WORD>(s.id), s.text.c_str(),
                                           static_cast<DWORD>(s.text.size())});
    table_ = PLATFORM_RESOURCE_TABLE{resources_.data(), static_cast<DWORD>(resources_.size()),
                                     strings_.data(), static_cast<DWORD>(strings_.size())};
    if (registerTable)
    {
        // The platform gets the address of a member, so this object has to outlive the use of its
        // resources; being non-copyable keeps that address unique.
        PlatformRegisterResources(&table_);
        registered_ = true;
    }
}

RegisteredScript::~RegisteredScript()
{
    // An object built with registerTable false must not withdraw a table that someone else
    // registered.
    if (registered_)
        PlatformRegisterResources(nullptr);
}

const std::vector<unsigned char>* RegisteredScript::Bytes(const std::string& type, int id,
                                                          const std::string& language) const
{
    // The language has to match exactly: asking with the default "" does not find a picture listed
    // only with a language. The returned pointer refers to data_ and lives as long as this object.
    for (size_t i = 0; i < script_.entries.size(); ++i)
        if (script_.entries[i].type == type && script_.entries[i].id == id && script_.entries[i].language == language)
            return &data_[i];
    return nullptr;
}

} // namespace restest
