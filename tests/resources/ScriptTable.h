// Reads the resource script and the files it names, and registers them as
// the program's resource table, so that tests load pictures, fonts and texts
// through the program's own loaders without the build's embedded copy.
#pragma once

#include <string>
#include <vector>

#include "platform/resourcetable.h"

namespace restest
{

struct ScriptEntry
{
    int id;
    std::string type;
    std::string path; // relative to the resource folder
    int line;
    std::string language; // the language of a picture with words; "" for all
};

struct ScriptString
{
    int id;
    std::u16string text;
};

struct Script
{
    std::vector<ScriptEntry> entries;
    std::vector<ScriptString> strings;
    std::string error; // empty when the whole script was understood
};

// Parses a resource script: "//" comments, blank lines, `<id> <TYPE> "<path>"`
// lines and one STRINGTABLE / BEGIN / `<id> "<text>"` ... / END block whose
// texts are UTF-8 with the escapes \n \t \\ \" and "" for a quote.
Script ParseScript(const std::string& text);

// The files of a script, loaded and (unless told otherwise) registered as the
// resource table; a table it registered is unregistered when it is destroyed.
class RegisteredScript
{
  public:
    // folder: the resource folder holding orbisk.rc.
    explicit RegisteredScript(const std::string& folder, bool registerTable = true);
    ~RegisteredScript();
    RegisteredScript(const RegisteredScript&) = delete;
    RegisteredScript& operator=(const RegisteredScript&) = delete;

    const Script& GetScript() const { return script_; }
    // Problems met while reading the files (missing, unreadable), one per line.
    const std::string& Problems() const { return problems_; }
    // The bytes of a listed resource, or null.
    const std::vector<unsigned char>* Bytes(const std::string& type, int id,
                                            const std::string& language = std::string()) const;

  private:
    Script script_;
    std::string problems_;
    std::vector<std::vector<unsigned char>> data_;
    std::vector<std::string> typeNames_;
    std::vector<PLATFORM_RESOURCE> resources_;
    std::vector<PLATFORM_STRING> strings_;
    PLATFORM_RESOURCE_TABLE table_{};
    bool registered_ = false;
};

std::string ReadFile(const std::string& path, bool* ok);

} // namespace restest
