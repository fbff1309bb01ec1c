// rcembed: turns the resource script into C++ source that holds every listed
// file as a byte array, plus the string table, ready for the platform's
// resource lookup.
//
//   rcembed [--register] [--symbol NAME] SCRIPT BASEDIR OUTPUT.cpp [DEPFILE]
//
// Script lines: `//` comments, blank lines and `#include` lines are skipped;
// `<id> <TYPE> "<path>"` names a file under BASEDIR (TYPE: GIF, JPEG, PTMOD,
// WAVE, ICON, PNG); one block `STRINGTABLE` / `BEGIN` / `<id> "<text>"` ... /
// `END` holds the texts (UTF-8; escapes \n \t \\ \" and "" for a quote). A
// missing script gives an empty table. With --register the output registers
// its table when the program starts; NAME (default ResourceTable) is a
// function that returns it. DEPFILE lists the script and every file for the
// build tool.
//
//   rcembed --translatable SCRIPT OUTPUT.cpp
//
// writes the string table's prose, paragraph by paragraph, as marked texts
// for the extraction of the translation template (po/update-pot.sh).

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <cctype>
#include <set>
#include <tuple>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/utf8.h"
#include "support/Paragraphs.h"

namespace
{

struct Resource
{
    unsigned id;
    std::string type;
    std::string path; // relative to the base folder
    std::vector<unsigned char> bytes;
    std::string language; // empty: for every language
};

struct Text
{
    unsigned id;
    std::u16string text;
};

struct Script
{
    std::vector<Resource> resources;
    std::vector<Text> texts;
};

[[noreturn]] void Fail(const std::string& where, const std::string& what)
{
    std::cerr << where << ": error: " << what << "\n";
    std::exit(1);
}

std::string Trim(const std::string& text)
{
    size_t begin = text.find_first_not_of(" \t");
    if (begin == std::string::npos)
        return std::string();
    size_t end = text.find_last_not_of(" \t");
    return text.substr(begin, end - begin + 1);
}

bool ParseId(const std::string& token, unsigned* id)
{
    if (token.empty() || token.size() > 5)
        return false;
    unsigned value = 0;
    for (char c : token)
    {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (unsigned)(c - '0');
    }
    if (value == 0 || value > 65535)
        return false;
    *id = value;
    return true;
}

// Splits off the first blank-separated token of text at pos.
std::string Token(const std::string& text, size_t* pos)
{
    size_t begin = text.find_first_not_of(" \t", *pos);
    if (begin == std::string::npos)
    {
        *pos = text.size();
        return std::string();
    }
    size_t end = text.find_first_of(" \t", begin);
    if (end == std::string::npos)
        end = text.size();
    *pos = end;
    return text.substr(begin, end - begin);
}

// A quoted string at text[pos] (after blanks); escapes as the script has them.
// Whatever follows must be blank or a comment.
bool Quoted(const std::string& text, size_t pos, bool escapes, std::string* out, std::string* error)
{
    pos = text.find_first_not_of(" \t", pos);
    if (pos == std::string::npos || text[pos] != '"')
    {
        *error = "expected a quoted string";
        return false;
    }
    out->clear();
    size_t i = pos + 1;
    for (;;)
    {
        if (i >= text.size())
        {
            *error = "unterminated string";
            return false;
        }
        char c = text[i];
        if (c == '"')
        {
            if (escapes && i + 1 < text.size() && text[i + 1] == '"')
            {
                out->push_back('"');
                i += 2;
                continue;
            }
            ++i;
            break;
        }
        if (c == '\\' && escapes)
        {
            if (i + 1 >= text.size())
            {
                *error = "unterminated escape";
                return false;
            }
            char e = text[i + 1];
            if (e == 'n')
                out->push_back('\n');
            else if (e == 't')
                out->push_back('\t');
            else if (e == '\\')
                out->push_back('\\');
            else if (e == '"')
                out->push_back('"');
            else
            {
                *error = std::string("unknown escape \\") + e;
                return false;
            }
            i += 2;
            continue;
        }
        out->push_back(c);
        ++i;
    }
    std::string rest = Trim(text.substr(i));
    if (!rest.empty() && rest.compare(0, 2, "//") != 0)
    {
        *error = "unexpected text after the string";
        return false;
    }
    return true;
}

// A path that stays inside the base folder.
bool SafePath(const std::string& path)
{
    if (path.empty() || path[0] == '/' || path.find('\\') != std::string::npos)
        return false;
    std::stringstream parts(path);
    std::string part;
    while (std::getline(parts, part, '/'))
        if (part.empty() || part == "..")
            return false;
    return true;
}

bool ReadFile(const std::string& path, std::vector<unsigned char>* bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

Script Parse(const std::string& scriptPath, const std::string& base)
{
    Script script;
    std::ifstream in(scriptPath, std::ios::binary);
    if (!in)
        return script; // no script yet: an empty table
    const std::set<std::string> types = {"GIF", "JPEG", "PTMOD", "WAVE", "ICON", "PNG"};
    std::set<std::tuple<std::string, unsigned, std::string>> seen;
    std::set<unsigned> seenTexts;
    enum
    {
        Outside,
        Begin,
        Inside,
        Done
    } table = Outside;
    std::string raw;
    unsigned number = 0;
    while (std::getline(in, raw))
    {
        ++number;
        const std::string where = scriptPath + ":" + std::to_string(number);
        if (!raw.empty() && raw.back() == '\r')
            raw.pop_back();
        if (number == 1 && raw.compare(0, 3, "\xEF\xBB\xBF") == 0)
            raw.erase(0, 3);
        std::string line = Trim(raw);
        if (line.empty() || line.compare(0, 2, "//") == 0 || line.compare(0, 8, "#include") == 0)
            continue;
        std::string error;
        size_t pos = 0;
        std::string first = Token(line, &pos);
        if (table == Begin)
        {
            if (first != "BEGIN" || !Trim(line.substr(pos)).empty())
                Fail(where, "expected BEGIN after STRINGTABLE");
            table = Inside;
            continue;
        }
        if (table == Inside)
        {
            if (first == "END" && Trim(line.substr(pos)).empty())
            {
                table = Done;
                continue;
            }
            unsigned id;
            if (!ParseId(first, &id))
                Fail(where, "expected a string id (1..65535) or END");
            std::string quoted;
            if (!Quoted(line, pos, true, &quoted, &error))
                Fail(where, error);
            Text text{id, {}};
            if (!utf8::ToUtf16(quoted.data(), quoted.size(), &text.text))
                Fail(where, "the text is not valid UTF-8");
            if (!seenTexts.insert(id).second)
                Fail(where, "string id " + first + " appears twice");
            script.texts.push_back(std::move(text));
            continue;
        }
        if (first == "STRINGTABLE")
        {
            if (table == Done)
                Fail(where, "a second STRINGTABLE");
            if (!Trim(line.substr(pos)).empty())
                Fail(where, "unexpected text after STRINGTABLE");
            table = Begin;
            continue;
        }
        unsigned id;
        if (!ParseId(first, &id))
            Fail(where, "expected a resource id (1..65535), STRINGTABLE or a comment");
        std::string type = Token(line, &pos);
        if (!types.count(type))
            Fail(where, "unknown resource type '" + type + "'");
        Resource resource{id, type, {}, {}, {}};
        // A language code after the path: the entry of a picture drawn for
        // that language ("de", "pt_BR").
        std::string quoted = line;
        const size_t close = line.rfind('"');
        if (close != std::string::npos && close > line.find('"'))
        {
            const std::string rest = Trim(line.substr(close + 1));
            if (!rest.empty() && rest.compare(0, 2, "//") != 0)
            {
                const std::string code = rest.substr(0, rest.find_first_of(" \t"));
                for (char c : code)
                    if (!std::isalpha((unsigned char)c) && c != '_')
                        Fail(where, "a language code is letters and '_', not '" + code + "'");
                resource.language = code;
                quoted = line.substr(0, close + 1) + " " + rest.substr(code.size());
            }
        }
        if (!Quoted(quoted, pos, false, &resource.path, &error))
            Fail(where, error);
        if (!SafePath(resource.path))
            Fail(where, "the path must be relative and stay inside " + base);
        if (!seen.insert({type, id, resource.language}).second)
            Fail(where, type + " " + first + " appears twice" +
                            (resource.language.empty() ? "" : " for " + resource.language));
        if (!ReadFile(base + "/" + resource.path, &resource.bytes))
            Fail(where, "cannot read " + base + "/" + resource.path + ": " + std::strerror(errno));
        script.resources.push_back(std::move(resource));
    }
    if (table == Begin || table == Inside)
        Fail(scriptPath, "the STRINGTABLE block has no END");
    return script;
}

std::string Escaped(const std::string& text)
{
    std::string out;
    for (char c : text)
    {
        if (c == '\\' || c == '"')
            out.push_back('\\');
        if ((unsigned char)c < 0x20)
            out += ' ';
        else
            out.push_back(c);
    }
    return out;
}

std::string Generate(const Script& script, const std::string& scriptPath, const std::string& symbol,
                     bool autoRegister)
{
    std::ostringstream out;
    out << "// Generated by rcembed from " << Escaped(scriptPath) << ". Do not edit.\n"
        << "#include \"platform/resourcetable.h\"\n\nnamespace\n{\n\n";
    char hex[8];
    for (size_t i = 0; i < script.resources.size(); ++i)
    {
        const Resource& resource = script.resources[i];
        if (resource.bytes.empty())
            continue;
        out << "// " << resource.type << " " << resource.id << ": " << Escaped(resource.path) << "\n";
        out << "alignas(16) const BYTE kData" << i << "[" << resource.bytes.size() << "] = {";
        for (size_t b = 0; b < resource.bytes.size(); ++b)
        {
            if (b % 20 == 0)
                out << "\n";
            std::snprintf(hex, sizeof hex, "%u,", resource.bytes[b]);
            out << hex;
        }
        out << "\n};\n\n";
    }
    for (size_t i = 0; i < script.texts.size(); ++i)
    {
        out << "const char16_t kText" << i << "[] = {";
        for (size_t c = 0; c < script.texts[i].text.size(); ++c)
        {
            if (c % 16 == 0)
                out << "\n";
            out << (unsigned)script.texts[i].text[c] << ",";
        }
        out << "0};\n";
    }
    if (!script.resources.empty())
    {
        out << "\nconst PLATFORM_RESOURCE kResources[] = {\n";
        for (size_t i = 0; i < script.resources.size(); ++i)
        {
            const Resource& resource = script.resources[i];
            out << "    {\"" << resource.type << "\", " << resource.id << ", ";
            if (resource.bytes.empty())
                out << "nullptr, 0, ";
            else
                out << "kData" << i << ", " << resource.bytes.size() << ", ";
            if (resource.language.empty())
                out << "nullptr},\n";
            else
                out << "\"" << resource.language << "\"},\n";
        }
        out << "};\n";
    }
    if (!script.texts.empty())
    {
        out << "\nconst PLATFORM_STRING kStrings[] = {\n";
        for (size_t i = 0; i < script.texts.size(); ++i)
            out << "    {" << script.texts[i].id << ", kText" << i << ", " << script.texts[i].text.size() << "},\n";
        out << "};\n";
    }
    out << "\nconst PLATFORM_RESOURCE_TABLE kTable = {"
        << (script.resources.empty() ? "nullptr" : "kResources") << ", " << script.resources.size() << ", "
        << (script.texts.empty() ? "nullptr" : "kStrings") << ", " << script.texts.size() << "};\n";
    if (autoRegister)
        out << "\nstruct Registrar\n{\n    Registrar() { PlatformRegisterResources(&kTable); }\n} g_registrar;\n";
    out << "\n} // namespace\n\nconst PLATFORM_RESOURCE_TABLE* " << symbol << "()\n{\n    return &kTable;\n}\n";
    return out.str();
}

// The string table's entries joined in order, cut into the paragraphs the
// catalogue holds, each a marked text with what a translator needs to know.
std::string TranslatableSource(const Script& script, const std::string& scriptPath)
{
    std::u16string joined;
    for (const Text& text : script.texts)
        joined += text.text;
    std::ostringstream out;
    out << "// Generated by rcembed --translatable from " << Escaped(scriptPath) << ". Do not edit.\n";
    int n = 0;
    for (const std::u16string& paragraph : ProseParagraphs(joined))
    {
        const std::string utf8 = utf8::FromUtf16(paragraph.data(), paragraph.size());
        out << "\n// TRANSLATORS: help screen, rules paragraph " << ++n
            << ". The program wraps it to the help box (190 pixels wide, narrow 13-pixel font) and\n"
               "// scrolls it; write it as running prose, without line breaks.\n"
            << "TrNoop(u\"" << Escaped(utf8) << "\");\n";
    }
    return out.str();
}

// Writes only when the content changed, so that nothing rebuilds needlessly.
void WriteIfChanged(const std::string& path, const std::string& content)
{
    std::vector<unsigned char> old;
    if (ReadFile(path, &old) && std::string(old.begin(), old.end()) == content)
        return;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
    if (!out)
        Fail(path, "cannot write");
}

std::string DepEscape(const std::string& path)
{
    std::string out;
    for (char c : path)
    {
        if (c == ' ' || c == '#' || c == '\\')
            out.push_back('\\');
        if (c == '$')
            out.push_back('$');
        out.push_back(c);
    }
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::string(argv[1]) == "--translatable")
    {
        const std::string scriptPath = argv[2];
        const size_t slash = scriptPath.rfind('/');
        const std::string base = slash == std::string::npos ? "." : scriptPath.substr(0, slash);
        WriteIfChanged(argv[3], TranslatableSource(Parse(scriptPath, base), scriptPath));
        return 0;
    }
    bool autoRegister = false;
    std::string symbol = "ResourceTable";
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i)
    {
        std::string arg = argv[i];
        if (arg == "--register")
            autoRegister = true;
        else if (arg == "--symbol" && i + 1 < argc)
            symbol = argv[++i];
        else
            args.push_back(arg);
    }
    if (args.size() < 3 || args.size() > 4)
    {
        std::cerr << "usage: rcembed [--register] [--symbol NAME] SCRIPT BASEDIR OUTPUT.cpp [DEPFILE]\n";
        return 2;
    }
    const Script script = Parse(args[0], args[1]);
    WriteIfChanged(args[2], Generate(script, args[0], symbol, autoRegister));
    if (args.size() == 4)
    {
        std::string deps = DepEscape(args[2]) + ":";
        if (std::ifstream(args[0]))
            deps += " " + DepEscape(args[0]);
        for (const Resource& resource : script.resources)
            deps += " \\\n  " + DepEscape(args[1] + "/" + resource.path);
        deps += "\n";
        std::ofstream out(args[3], std::ios::binary | std::ios::trunc);
        out << deps;
    }
    return 0;
}
