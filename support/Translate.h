// The player's language.
//
// Every text a player reads is written in English in the sources, marked with
// Tr (or TrNoop where it is only named, in a table), and looked up in the
// gettext catalogue "orbisk" of the player's language. A text the catalogue
// lacks, or every text when no catalogue matches, stays English exactly as
// written. po/ holds the catalogues; po/README.md says how to add a language.
//
// Translator comments start with "TRANSLATORS:" on the line before the text
// and give its place on screen and its room.
#pragma once

#include <string>

#include "platform/wintypes.h"

// The catalogue's form of an English text; the text itself when there is none.
// The result lives until the language changes.
const WCHAR* Tr(const WCHAR* english);
// The same, for a text whose English form is used in more than one place
// with different meanings or room (msgctxt).
const WCHAR* TrC(const char* context, const WCHAR* english);
// The catalogue's form of an English UTF-8 text (lines on standard error).
const char* TrText(const char* english);
// Marks a text for the catalogue where it is defined; Tr looks it up later.
#define TrNoop(text) text

// Chooses the language once, before any text is looked up and before other
// threads start. override: a language list like LANGUAGE's ("de",
// "pt_BR:pt"), or "" or null for the desktop's. localeDir: where
// <ll>/LC_MESSAGES/orbisk.mo lie; null chooses the build tree's folder beside
// the program when there is one, else the installed one.
void InitLanguage(const char* override, const char* localeDir = nullptr);

// The registry's LANGUAGE setting, when the player chose a language other
// than the desktop's: a code such as "de" or a list such as "pt_BR:pt"
// (anything else is ignored). Called on the game thread once the settings are
// read and before any screen takes its texts.
void ApplyLanguageSetting(const WCHAR* setting);

// Switches the language of a running test or tool: "" or "C" is English.
// Clears what earlier lookups returned.
void SetLanguageForTesting(const char* language, const char* localeDir);

// The language code of the catalogue in use ("de", "pt_BR"), "" for English.
std::string CurrentLanguage();

// True when the texts are English as written (no catalogue in use), for the
// screens that keep hand-made layouts for English.
bool LanguageIsEnglish();
