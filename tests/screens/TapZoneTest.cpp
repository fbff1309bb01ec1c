// The tap zones of the front-end screens against what they draw: a tap on any
// pixel of a caption, check box or slider (anywhere its knob can stand) reaches
// that control and no other; where the pictures of two controls overlap, the
// one drawn on top takes the tap. The menu's items are words painted into its
// background, and each word's pixels lie in the zone of its item.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "gd205/gd205.h"
#include "screens/MainMenuScreen.h"
#include "screens/OptionsScreen.h"
#include "tests/screens/FlowFixture.h"
#include "ui/ResourceCache.h"
#include "ui/Slider.h"

using namespace flow;

namespace {

const int W = 240;
const int H = 320;

// Pixels of the back buffer, row by row.
using Picture = std::vector<DWORD>;
using Ink = std::vector<bool>;

// The screen's draw list drawn as its frame draws it.
Picture Render(CScreen* screen)
{
    CGapiSurface target;
    target.CreateSurface(GDSURFACE_EMPTY, W, H);
    const CGrowArray<CWidget*>& list = screen->GetDrawList();
    for (int i = 0; i < list.Count(); i++)
        if (list[i]->IsVisible())
            list[i]->Draw(&target);
    Picture p((size_t)(W * H));
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++)
            p[(size_t)(y * W + x)] = target.GetPixel(x, y);
    return p;
}

// Adds to ink the pixels that change when the widget is hidden.
void AddInk(CScreen* screen, CWidget* widget, Ink& ink)
{
    Picture shown = Render(screen);
    widget->SetVisible(false);
    Picture hidden = Render(screen);
    widget->SetVisible(true);
    for (size_t i = 0; i < shown.size(); i++)
        if (shown[i] != hidden[i])
            ink[i] = true;
}

int DrawIndex(CScreen* screen, CWidget* widget)
{
    const CGrowArray<CWidget*>& list = screen->GetDrawList();
    for (int i = 0; i < list.Count(); i++)
        if (list[i] == widget)
            return i;
    return -1;
}

int Overlap(const RECT& a, const RECT& b)
{
    LONG w = std::min(a.right, b.right) - std::max(a.left, b.left);
    LONG h = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
    return w > 0 && h > 0 ? (int)(w * h) : 0;
}

// Something a player may tap: the id that should hear it, the pixels that
// invite the tap, and where it lies in the draw order.
struct Element
{
    int id;
    std::string what;
    Ink ink;
    int drawIndex;
};

// The controls of the current screen: every input listener (a slider's ink is
// its knob at every value), and every MENU and PLAY caption with the tap zone
// that lies over it.
std::vector<Element> Elements(CScreen* screen)
{
    std::vector<Element> elements;
    const CGrowArray<CInputListener*>& listeners = screen->GetInputListeners();
    for (int i = 0; i < listeners.Count(); i++)
    {
        CWidget* w = dynamic_cast<CWidget*>(listeners[i]);
        if (!w)
            continue;
        Element e{w->GetId(), "control " + std::to_string(w->GetId()), Ink((size_t)(W * H)), DrawIndex(screen, w)};
        if (CSlider* slider = dynamic_cast<CSlider*>(w))
        {
            unsigned kept = slider->GetValue();
            for (unsigned v = 0; v <= slider->maximum; v++)
            {
                slider->SetValue(v);
                AddInk(screen, slider, e.ink);
            }
            slider->SetValue(kept);
        }
        else
        {
            AddInk(screen, w, e.ink);
        }
        elements.push_back(e);
    }

    const struct
    {
        int image;
        const char* what;
    } captions[] = {{IMAGE_CAPTION_MENU, "MENU"}, {IMAGE_CAPTION_PLAY, "PLAY"}};
    for (const auto& c : captions)
    {
        CGapiSurface* picture = GetImage(c.image, u"GIF");
        const CGrowArray<CWidget*>& list = screen->GetDrawList();
        for (int i = 0; i < list.Count(); i++)
        {
            CWidget* caption = list[i];
            if (caption->GetSurface() != picture)
                continue;
            // The zone: the pressable widget that covers most of the caption.
            const CGrowArray<CWidget*>& hits = screen->GetHitList();
            CWidget* zone = nullptr;
            for (int k = 0; k < hits.Count(); k++)
                if (Overlap(hits[k]->GetBounds(), caption->GetBounds()) >
                    (zone ? Overlap(zone->GetBounds(), caption->GetBounds()) : 0))
                    zone = hits[k];
            Element e{zone ? zone->GetId() : -1, c.what, Ink((size_t)(W * H)), i};
            AddInk(screen, caption, e.ink);
            elements.push_back(e);
        }
    }
    return elements;
}

// The ids a stylus down at (x, y) reaches: the first input listener that
// takes it, and the first pressable widget the screen's hit test finds.
std::set<int> Takers(CScreen* screen, int x, int y)
{
    std::set<int> ids;
    const CGrowArray<CInputListener*>& listeners = screen->GetInputListeners();
    for (int i = 0; i < listeners.Count(); i++)
    {
        CWidget* w = dynamic_cast<CWidget*>(listeners[i]);
        if (w && w->HitTest(x, y))
        {
            ids.insert(w->GetId());
            break;
        }
    }
    const CGrowArray<CWidget*>& hits = screen->GetHitList();
    for (int i = 0; i < hits.Count(); i++)
        if (hits[i]->IsVisible() && hits[i]->HitTest(x, y))
        {
            ids.insert(hits[i]->GetId());
            break;
        }
    return ids;
}

// Each element's ink pixels, tapped: where several elements have ink, the one
// drawn last should hear it, and nothing else.
void ExpectZonesMatchTheInk(CScreen* screen, const char* name)
{
    SCOPED_TRACE(name);
    std::vector<Element> elements = Elements(screen);
    ASSERT_FALSE(elements.empty());
    for (const Element& e : elements)
    {
        int pixels = 0, wrong = 0;
        std::ostringstream first;
        for (int y = 0; y < H; y++)
            for (int x = 0; x < W; x++)
            {
                size_t at = (size_t)(y * W + x);
                if (!e.ink[at])
                    continue;
                pixels++;
                const Element* top = &e;
                for (const Element& other : elements)
                    if (other.ink[at] && other.drawIndex > top->drawIndex)
                        top = &other;
                if (top != &e)
                    continue;
                std::set<int> takers = Takers(screen, x, y);
                if (takers == std::set<int>{e.id})
                    continue;
                if (wrong++ == 0)
                {
                    first << "(" << x << ", " << y << ") reaches";
                    for (int id : takers)
                        first << " " << id;
                }
            }
        EXPECT_GT(pixels, 20) << e.what << " draws nothing";
        EXPECT_EQ(wrong, 0) << e.what << " (id " << e.id << "): " << wrong << " of its " << pixels
                            << " pixels miss it, the first " << first.str();
    }
}

TEST(TapZones, EveryFrontEndControlHearsTheTapsOnItsPicture)
{
    CHarness h;
    ASSERT_TRUE(StartToMenu(h));
    h.RunFrames(2);

    // The menu: the words are the bright pixels inside its panel, one band of
    // rows per item, top to bottom.
    {
        SCOPED_TRACE("main menu");
        auto* menu = dynamic_cast<CMainMenuScreen*>(h.CurrentScreen());
        ASSERT_NE(menu, nullptr);
        CGapiSurface* background = GetImage(IMAGE_MENU_BACKGROUND, u"JPEG");
        ASSERT_NE(background, nullptr);
        auto bright = [&](int x, int y) {
            DWORD c = background->GetPixel(x, y);
            return std::min({(c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF}) > 150;
        };
        const RECT panel{52, 70, 189, 206};  // inside its outline
        int item = -1;
        bool inWord = false;
        int pixels = 0, wrong = 0;
        for (int y = panel.top; y < panel.bottom; y++)
        {
            bool any = false;
            for (int x = panel.left; x < panel.right; x++)
            {
                if (!bright(x, y))
                    continue;
                if (!any && !inWord)
                    item++;
                any = true;
                pixels++;
                if (menu->ItemAt(x, y) != item)
                {
                    ADD_FAILURE() << "(" << x << ", " << y << ") of word " << item << " reaches item "
                                  << menu->ItemAt(x, y);
                    if (++wrong > 5)
                        return;
                }
            }
            inWord = any;
        }
        EXPECT_EQ(item + 1, (int)MENU_ITEM_COUNT);
        EXPECT_GT(pixels, 500);
    }

    ASSERT_TRUE(GoTo(h, 120, 118, SCREEN_HELP));
    ExpectZonesMatchTheInk(h.CurrentScreen(), "help");
    ASSERT_TRUE(GoTo(h, 25, 74, SCREEN_MENU));
    ASSERT_TRUE(GoTo(h, 120, 138, SCREEN_OPTIONS));
    ExpectZonesMatchTheInk(h.CurrentScreen(), "options");
    // Just below the sound check box, on the top edge of the volume knob's
    // stretch: the slider hears it, the check box does not.
    EXPECT_EQ(Takers(h.CurrentScreen(), 110, 136), std::set<int>{OPTIONS_ID_SOUND_VOLUME});
    EXPECT_EQ(Takers(h.CurrentScreen(), 110, 134), std::set<int>{OPTIONS_ID_SOUND_ONOFF});
    ASSERT_TRUE(GoTo(h, 30, 89, SCREEN_MENU));
    ASSERT_TRUE(GoTo(h, 120, 100, SCREEN_HIGHSCORES));
    ExpectZonesMatchTheInk(h.CurrentScreen(), "high scores");
    // The table of a day's challenge follows a challenge game; its layout is
    // the high scores' with the date above.
    ASSERT_TRUE(h.App().SwitchScreen(SCREEN_DAILY_SCORES));
    ExpectZonesMatchTheInk(h.CurrentScreen(), "daily scores");
}

}  // namespace
