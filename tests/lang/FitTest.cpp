// Texts that fit: every language, and a pseudo-language whose texts are all
// 40 % longer and full of accented capitals, drawn on every screen. Each text
// a player reads must lie inside the room its screen gives it, and every pixel
// of its rendering must reach the frame (nothing cut at an edge or covered).
// Texts shown only for a moment are measured with the fonts they are drawn in.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/Screen.h"
#include "gd205/CGapiBitmapFont.h"
#include "gd205/CGapiSurface.h"
#include "platform/windows.h"
#include "screens/FrontEnd.h"
#include "screens/ScreenSetup.h"
#include "support/Translate.h"
#include "tests/harness/Harness.h"
#include "tests/screens/FlowFixture.h"
#include "ui/Label.h"
#include "ui/ResourceCache.h"
#include "ui/TextBox.h"

namespace
{
struct Language
{
    const char* code;
    const char* dir;
};

std::vector<Language> Languages()
{
    static std::vector<std::string> names;
    std::vector<Language> list = {{"en@pseudo", ORBISK_PSEUDO_LOCALEDIR}};
    const std::string codes = ORBISK_SHIPPED_LANGUAGES;
    names.clear();
    for (size_t s = 0, e; s < codes.size(); s = e + 1)
    {
        e = codes.find(';', s);
        if (e == std::string::npos)
            e = codes.size();
        names.push_back(codes.substr(s, e - s));
    }
    for (const std::string& n : names)
        list.push_back({n.c_str(), ORBISK_LOCALEDIR_FOR_TESTS});
    return list;
}

// Where a text may stand: the English text it translates, its screen and its room.
struct Room
{
    const char16_t* english;
    int screen;
    RECT room;
};

const Room kRooms[] = {
    // options: the labels end before the check boxes and the sliders' knobs
    {u"Sound (On\\Off) :", SCREEN_OPTIONS, {0, 110, 98, 135}},
    {u"Sound Volume :", SCREEN_OPTIONS, {0, 134, 96, 160}},
    {u"Music (On\\Off) :", SCREEN_OPTIONS, {0, 162, 98, 186}},
    {u"Music Volume :", SCREEN_OPTIONS, {0, 186, 96, 212}},
    // name entry: the score stands at x 100; OK inside its green button
    {u"Your score :  ", SCREEN_NAME_ENTRY, {0, 60, 100, 80}},
    {u"Enter your name :", SCREEN_NAME_ENTRY, {0, 76, 240, 92}},
    {u"OK", SCREEN_NAME_ENTRY, {160, 240, 230, 256}},
    // game: before the scores, whose six digits end at x 110
    {u"Score", SCREEN_GAME, {15, 0, 72, 18}},
    {u"Hi Score", SCREEN_GAME, {15, 14, 72, 32}},
};

bool Inside(const RECT& a, const RECT& room)
{
    return a.left >= room.left && a.top >= room.top && a.right <= room.right && a.bottom <= room.bottom;
}

std::string Utf8(const std::u16string& s)
{
    std::string out;
    for (char16_t c : s)
    {
        if (c < 0x80)
            out.push_back((char)c);
        else if (c < 0x800)
            out += {(char)(0xC0 | (c >> 6)), (char)(0x80 | (c & 0x3F))};
        else
            out += {(char)(0xE0 | (c >> 12)), (char)(0x80 | ((c >> 6) & 0x3F)), (char)(0x80 | (c & 0x3F))};
    }
    return out;
}

class Fit : public ::testing::TestWithParam<Language>
{
protected:
    void SetUp() override { SetLanguageForTesting(GetParam().code, GetParam().dir); }
    void TearDown() override
    {
        SetLanguageForTesting("C", ORBISK_LOCALEDIR_FOR_TESTS);
        ReleaseResourceCaches();
    }

    // Every label of the current screen: inside the screen, inside its room
    // when it has one, and drawn whole into the frame.
    void CheckScreen(CHarness& h, int screen, int* roomsSeen)
    {
        SCOPED_TRACE("screen " + std::to_string(screen));
        CScreen* s = h.CurrentScreen();
        ASSERT_NE(s, nullptr);
        ASSERT_EQ(s->GetId(), screen);
        std::vector<DWORD> frame;
        ASSERT_TRUE(h.LastFrame(&frame));
        const CGrowArray<CWidget*>& list = s->GetDrawList();
        for (int i = 0; i < list.Count(); ++i)
        {
            CLabel* label = dynamic_cast<CLabel*>(list[i]);
            if (!label || !label->IsVisible())
                continue;
            const std::u16string text(label->GetText().CStr());
            if (text.empty())
                continue;
            SCOPED_TRACE("text \"" + Utf8(text) + "\"");
            RECT b = label->GetBounds();
            const RECT src = label->GetSourceRect();
            RECT shown{b.left, b.top, b.left + (src.right - src.left), b.top + (src.bottom - src.top)};
            if (dynamic_cast<CTextBox*>(label))
            {
                // the help text scrolls in its window: no row may be wider
                CGapiSurface* canvas = label->GetSurface();
                ASSERT_NE(canvas, nullptr);
                EXPECT_LE((int)canvas->GetWidth(), src.right - src.left) << "a row is cut at the right";
                continue;
            }
            EXPECT_TRUE(Inside(shown, RECT{0, 0, 240, 320})) << "off the screen";
            // the whole rendering is shown: the source is the canvas
            CGapiSurface* canvas = label->GetSurface();
            ASSERT_NE(canvas, nullptr);
            EXPECT_EQ(src.right - src.left, (LONG)canvas->GetWidth()) << "cut by its source";
            for (const Room& r : kRooms)
                if (r.screen == screen && text == Tr(r.english) && b.top >= r.room.top && b.top < r.room.bottom)
                {
                    ++*roomsSeen;
                    EXPECT_TRUE(Inside(shown, r.room))
                        << "bounds " << shown.left << "," << shown.top << "," << shown.right << "," << shown.bottom;
                    // on pixels: every inked pixel of the text reaches the frame
                    int missing = 0, ink = 0;
                    for (LONG y = 0; y < (LONG)canvas->GetHeight(); ++y)
                        for (LONG x = 0; x < (LONG)canvas->GetWidth(); ++x)
                        {
                            const DWORD p = canvas->GetPixel(x, y);
                            if (p == 0)
                                continue;
                            ++ink;
                            const LONG fx = shown.left + x, fy = shown.top + y;
                            if (fx < 0 || fy < 0 || fx >= 240 || fy >= 320 || frame[fy * 240 + fx] != p)
                                ++missing;
                        }
                    EXPECT_GT(ink, 0);
                    EXPECT_EQ(missing, 0) << "of " << ink << " inked pixels";
                }
        }
    }

    bool Visit(CHarness& h, int screen, int frames = 40)
    {
        h.CurrentScreen()->RequestSwitch(screen);
        for (int i = 0; i < frames; ++i)
            h.RunFrames(1);
        return h.CurrentScreen() && h.CurrentScreen()->GetId() == screen;
    }
};

// The width of a label as its screen draws it: made to fit its room by
// less spacing, and by the fallback font where the screen gives one.
int LabelWidth(int font, int spacing, const WCHAR* text, int room = 1000, int fallback = 0)
{
    CLabel label(CWideString(text), RECT{0, 0, 0, 0}, 0, spacing, true);
    label.SetFont(GetBitmapFont(font, u"GIF", COLORKEY_FROM_PIXEL, nullptr));
    FitToWidth(&label, room, fallback ? GetBitmapFont(fallback, u"GIF", COLORKEY_FROM_PIXEL, nullptr) : nullptr);
    RECT b = label.GetBounds();
    return b.right - b.left;
}
} // namespace

TEST_P(Fit, EveryScreensTextsStayInTheirRoom)
{
    flow::CSession session;
    CHarness& h = session.h;
    ASSERT_TRUE(flow::StartToMenu(h));
    int roomsSeen = 0;
    for (int screen : {SCREEN_OPTIONS, SCREEN_HELP, SCREEN_HIGHSCORES, SCREEN_DAILY_SCORES, SCREEN_NAME_ENTRY,
                       SCREEN_GAME})
    {
        ASSERT_TRUE(Visit(h, screen, screen == SCREEN_GAME ? 90 : 40)) << screen;
        CheckScreen(h, screen, &roomsSeen);
    }
    EXPECT_EQ(roomsSeen, (int)(sizeof kRooms / sizeof kRooms[0])) << "every room's text was found on its screen";
}

TEST_P(Fit, TextsOfAMomentFitTheirRoomWithTheirFonts)
{
    struct Measured
    {
        const char16_t* english;
        int font, spacing, room;
        int fallback = 0; // the font the screen takes when the text is too wide
    } texts[] = {
        {u"Pause...", 123, 0, 215, 117},
        {u"Game Over!", 123, -1, 215, 117},
        {u"LOADING...", 117, 2, 200},
        {u"Cancel", 175, 2, 36},
        {u"Replay", 117, 0, 92},
        {u"The end", 117, 0, 92},
        {u"Paused", 117, 0, 92},
        {u"S shares a result", 175, 2, 236},
        {u"Ctrl+V checks a shared code", 175, 2, 236},
        {u"No replay kept of this game", 175, 2, 236},
        {u"Choose a row to share", 175, 2, 236},
        {u"Enter watches it", 175, 2, 236},
    };
    for (const Measured& t : texts)
    {
        SCOPED_TRACE(Utf8(Tr(t.english)));
        EXPECT_LE(LabelWidth(t.font, t.spacing, Tr(t.english), t.room, t.fallback), t.room);
    }
    // the daily caption with the widest date, "12/28/2026" or "28.12.2026"
    std::u16string caption = std::u16string(Tr(u"Daily ")) + u"28.12.2026";
    EXPECT_LE(LabelWidth(117, 0, caption.c_str()), 94) << Utf8(caption);
    std::u16string speed = std::u16string(Tr(u"Replay x")) + u"8";
    EXPECT_LE(LabelWidth(117, 0, speed.c_str()), 92) << Utf8(speed);
}

// The registry's LANGUAGE chooses the language over the desktop's, before any
// screen takes its texts: the menu's picture and the game's captions are German.
TEST(LanguageSetting, TheRegistryChoosesTheLanguage)
{
    SetLanguageForTesting("C", ORBISK_LOCALEDIR_FOR_TESTS);
    const char* scratch = std::getenv("ORBISK_SCRATCH");
    HarnessOptions options;
    options.registryFile = std::string(scratch ? scratch : "/tmp") + "/language.reg";
    options.keepRegistry = true;
    {
        FILE* f = std::fopen(options.registryFile.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs("REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Velmora\\Orbisk]\n\"LANGUAGE\"=\"de\"\n", f);
        std::fclose(f);
    }
    {
        flow::CSession session(options);
        ASSERT_TRUE(flow::StartToMenu(session.h));
        EXPECT_EQ(CurrentLanguage(), "de");
        EXPECT_EQ(std::u16string(Tr(u"Score")), u"Punkte");
        // the menu shows the German picture: its bytes are the l10n/de entry's
        HRSRC german = FindResourceW(nullptr, MAKEINTRESOURCEW(169), u"JPEG");
        ASSERT_NE(german, nullptr);
        SetLanguageForTesting("C", ORBISK_LOCALEDIR_FOR_TESTS);
        HRSRC english = FindResourceW(nullptr, MAKEINTRESOURCEW(169), u"JPEG");
        EXPECT_NE(german, english);
    }
    SetLanguageForTesting("C", ORBISK_LOCALEDIR_FOR_TESTS);
    ReleaseResourceCaches();
}

INSTANTIATE_TEST_SUITE_P(Languages, Fit, ::testing::ValuesIn(Languages()),
                         [](const ::testing::TestParamInfo<Language>& info) {
                             std::string name = info.param.code;
                             for (char& c : name)
                                 if (!isalnum((unsigned char)c))
                                     c = '_';
                             return name;
                         });
