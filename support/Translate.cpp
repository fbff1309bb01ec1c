#include "support/Translate.h"

#include <libintl.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <unordered_map>

#include "platform/resourcetable.h"
#include "platform/utf8.h"

extern "C" int _nl_msg_cat_cntr; // glibc: bumped to make gettext look again

namespace
{
const char kDomain[] = "orbisk";

std::mutex g_lock;
// English text (with its context) -> the catalogue's text. The map's nodes
// never move, so the returned pointers stay valid until the map is cleared.
std::unordered_map<std::u16string, std::u16string> g_texts;

bool IsDirectory(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The build tree keeps the compiled catalogues in locale/ beside the program;
// an installed program finds them where the system keeps every program's.
std::string DefaultLocaleDir()
{
    char exe[4096];
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n > 0)
    {
        std::string dir(exe, (size_t)n);
        dir.resize(dir.rfind('/') + 1);
        if (IsDirectory(dir + "locale") && IsDirectory(dir + "CMakeFiles"))
            return dir + "locale";
    }
    return ORBISK_LOCALEDIR;
}

bool IsPlainC(const char* name)
{
    return !name || !*name || std::strcmp(name, "C") == 0 || std::strcmp(name, "POSIX") == 0;
}

const char* FirstSet(const char* const* names)
{
    for (; *names; ++names)
        if (const char* v = std::getenv(*names); v && *v)
            return v;
    return nullptr;
}

void Bind(const char* localeDir)
{
    const std::string dir = localeDir ? std::string(localeDir) : DefaultLocaleDir();
    bindtextdomain(kDomain, dir.c_str());
    bind_textdomain_codeset(kDomain, "UTF-8");
}

// Messages in another language than English need a locale other than plain
// C, or gettext ignores LANGUAGE. Only the messages category is touched:
// numbers and registry values keep the C library's plain forms.
void UseLanguage(const std::string& language)
{
    const char* now = std::setlocale(LC_MESSAGES, nullptr);
    if (IsPlainC(now))
        std::setlocale(LC_MESSAGES, "C.UTF-8");
    setenv("LANGUAGE", language.c_str(), 1);
}

// Pictures with words follow the catalogue's language.
void FollowWithPictures()
{
    PlatformSetResourceLanguages(CurrentLanguage().c_str());
}

const WCHAR* Lookup(const char* context, const WCHAR* english)
{
    if (!english || !*english)
        return english;
    std::u16string key;
    if (context)
    {
        key = utf8::ToUtf16Replacing(context, std::strlen(context));
        key += u'\004';
    }
    key += english;
    std::lock_guard<std::mutex> hold(g_lock);
    auto it = g_texts.find(key);
    if (it != g_texts.end())
        return it->second.empty() ? english : it->second.c_str();
    std::string id;
    if (context)
        id = std::string(context) + '\004';
    id += utf8::FromUtf16(english, std::char_traits<char16_t>::length(english));
    const char* found = dgettext(kDomain, id.c_str());
    std::u16string text;
    // gettext hands back its argument when the catalogue lacks the text
    if (found != id.c_str() && std::strcmp(found, id.c_str()) != 0)
        text = utf8::ToUtf16Replacing(found, std::strlen(found));
    auto& slot = g_texts[key];
    slot = text;
    return slot.empty() ? english : slot.c_str();
}
} // namespace

const WCHAR* Tr(const WCHAR* english)
{
    return Lookup(nullptr, english);
}

const WCHAR* TrC(const char* context, const WCHAR* english)
{
    return Lookup(context, english);
}

const char* TrText(const char* english)
{
    if (!english || !*english)
        return english;
    return dgettext(kDomain, english);
}

void InitLanguage(const char* override, const char* localeDir)
{
    const char* messages = std::setlocale(LC_MESSAGES, "");
    Bind(localeDir);
    if (override && *override)
    {
        UseLanguage(override);
        FollowWithPictures();
        return;
    }
    if (!messages)
    {
        // The desktop names a locale this system has not built: its messages
        // are still the player's language, as LANGUAGE or else the locale
        // variables give it.
        static const char* const kLocaleVars[] = {"LC_ALL", "LC_MESSAGES", "LANG", nullptr};
        const char* name = FirstSet(kLocaleVars);
        if (!IsPlainC(name))
        {
            const char* language = std::getenv("LANGUAGE");
            UseLanguage(language && *language ? language : name);
        }
    }
    FollowWithPictures();
}

void ApplyLanguageSetting(const WCHAR* setting)
{
    if (!setting || !*setting)
        return;
    std::string code;
    for (const WCHAR* c = setting; *c; ++c)
    {
        // a language list holds letters, digits, '_', '@', '.', '-' and ':'
        const bool plain = (*c >= u'a' && *c <= u'z') || (*c >= u'A' && *c <= u'Z') || (*c >= u'0' && *c <= u'9') ||
                           *c == u'_' || *c == u'@' || *c == u'.' || *c == u'-' || *c == u':';
        if (!plain)
            return;
        code.push_back((char)*c);
    }
    {
        std::lock_guard<std::mutex> hold(g_lock);
        g_texts.clear();
        // glibc keeps every environment it replaced, so a reader on another
        // thread never sees freed memory; the window thread reads no LANGUAGE.
        UseLanguage(code);
        ++_nl_msg_cat_cntr;
    }
    FollowWithPictures();
}

namespace
{
void SwitchLanguage(const char* language, const char* localeDir)
{
    std::lock_guard<std::mutex> hold(g_lock);
    g_texts.clear();
    Bind(localeDir);
    if (IsPlainC(language))
    {
        std::setlocale(LC_MESSAGES, "C");
        unsetenv("LANGUAGE");
    }
    else
        UseLanguage(language);
    ++_nl_msg_cat_cntr;
}
} // namespace

void SetLanguageForTesting(const char* language, const char* localeDir)
{
    SwitchLanguage(language, localeDir);
    FollowWithPictures();
}

std::string CurrentLanguage()
{
    const char* header = dgettext(kDomain, "");
    if (!header || !*header)
        return std::string();
    const char* line = std::strstr(header, "Language: ");
    if (!line)
        return std::string();
    line += std::strlen("Language: ");
    return std::string(line, std::strcspn(line, "\n"));
}

bool LanguageIsEnglish()
{
    const char* header = dgettext(kDomain, "");
    return !header || !*header;
}
