// The help text's prose, as the catalogue knows it.
//
// The English rules are kept as the string table holds them: cut into
// entries at arbitrary points and broken by hand into rows of the help box,
// words split with a hyphen at a row's end. A translation does not follow
// those rows, so the catalogue holds whole paragraphs instead: the joined
// entries cut where a row starts with a blank (a new paragraph), each row end
// joined with a space, and a hyphen at a row's end that splits a word joined
// without one. The program and the extraction of the texts both use this.
#pragma once

#include <string>
#include <vector>

inline std::vector<std::u16string> ProseParagraphs(const std::u16string& broken)
{
    std::vector<std::u16string> paragraphs;
    std::u16string current;
    auto isLetter = [](char16_t c) {
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c >= 0xC0;
    };
    for (size_t i = 0; i < broken.size(); ++i)
    {
        const char16_t c = broken[i];
        if (c != u'\n')
        {
            current.push_back(c);
            continue;
        }
        const bool next = i + 1 < broken.size();
        if (next && broken[i + 1] == u' ')
        {
            // a row that starts with a blank opens a paragraph
            if (!current.empty())
                paragraphs.push_back(current);
            current.clear();
            ++i;
            continue;
        }
        const size_t n = current.size();
        if (n >= 2 && current[n - 1] == u'-' && isLetter(current[n - 2]) && next && isLetter(broken[i + 1]))
            current.pop_back();
        else if (!current.empty() && next)
            current.push_back(u' ');
    }
    if (!current.empty())
        paragraphs.push_back(current);
    return paragraphs;
}
