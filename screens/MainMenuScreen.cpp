/*
 * Runs the main menu as a list of tappable rectangles over one background picture. Activation
 * copies the rectangles into m_items and builds two bars, one for taps and one for the keyboard;
 * deactivation empties the list and drops the pointers. A tap is matched to a rectangle, flashed,
 * and turned into a screen switch by the item's index. Keys move m_keyItem or choose an item by
 * tapping the middle of its rectangle, so both inputs share one path.
 */
#include "screens/MainMenuScreen.h"

#include "records/DailyRecords.h"
#include "gd205/CGapiSurface.h"
#include "platform/windows.h"
#include "ui/CanvasWidget.h"
#include "ui/ImageWidget.h"
#include "ui/Label.h"

namespace {

struct MenuItem
{
    RECT rect;
    int target;  // screen id, or -1 to stay
};

// In the order of the MENU_ITEM_ values, since an index found in m_items is used here for the
// target. PLAY and TOURNAMENT lead to the same screen and differ only in the entry's mode.
const MenuItem MENU_ITEMS[MENU_ITEM_COUNT] = {
    {{102, 75, 143, 87}, SCREEN_GAME},
    {{64, 94, 178, 106}, SCREEN_HIGHSCORES},
    {{103, 113, 141, 125}, SCREEN_HELP},
    {{87, 132, 154, 144}, SCREEN_OPTIONS},
    {{69, 151, 175, 163}, SCREEN_GAME},
    {{103, 189, 139, 201}, SCREEN_NONE},
};

enum
{
    MENU_KEY_STEP,    // the keyboard's bar one item up or down
    MENU_KEY_CHOOSE,  // the item under the bar
    MENU_KEY_EXIT,    // EXIT
    MENU_KEY_HELP,    // HELP
};

// Held arrows walk on; nothing else repeats.
const KeyBinding MENU_KEYS[] = {
    {VK_UP, MENU_KEY_STEP, true, false},      {VK_DOWN, MENU_KEY_STEP, true, false},
    {VK_RETURN, MENU_KEY_CHOOSE, false, false}, {VK_SPACE, MENU_KEY_CHOOSE, false, false},
    {VK_ESCAPE, MENU_KEY_EXIT, false, false}, {VK_F1, MENU_KEY_HELP, false, false},
};

// Every rectangle in the table is this high, for example 87 - 75 = 12.
const int HIGHLIGHT_HEIGHT = 12;
// The widest item, 178 - 64 = 114; PrepareHighlight narrows the bar for the others.
const int HIGHLIGHT_MAX_WIDTH = 114;
const int BACKGROUND_ID = 1000;

}  // namespace

CMainMenuScreen::CMainMenuScreen()
    : CScreen(SCREEN_MENU, 1, 30, true, false), m_highlight(nullptr), m_keyHighlight(nullptr), m_keyItem(0)
{
    SetKeyTable(MENU_KEYS);
}

CMainMenuScreen::~CMainMenuScreen() = default;

// The first match wins. With no items the loop does not run and the result is -1.
int CMainMenuScreen::ItemAt(int x, int y) const
{
    for (int i = 0; i < m_items.Count(); i++)
    {
        const RECT& r = m_items[i];
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom)
            return i;
    }
    return -1;
}

void CMainMenuScreen::OnActivate()
{
    // Without this a second activation would append the items again, giving indexes past the end
    // of MENU_ITEMS.
    m_items.Clear();
    for (int i = 0; i < MENU_ITEM_COUNT; i++)
        m_items.Add(MENU_ITEMS[i].rect);

    m_highlight = new CCanvasWidget(RECT{0, 0, HIGHLIGHT_MAX_WIDTH, HIGHLIGHT_HEIGHT}, 2, false);
    PrepareHighlight(m_highlight, RECT{0, 0, HIGHLIGHT_MAX_WIDTH, HIGHLIGHT_HEIGHT});
    m_highlight->SetOpacity(100);
    m_highlight->Attach(this, 0);

    m_keyItem = MENU_ITEM_PLAY;
    // Not painted here: ShowKeyHighlight sizes and fills it each time it is shown.
    m_keyHighlight = new CCanvasWidget(RECT{0, 0, HIGHLIGHT_MAX_WIDTH, HIGHLIGHT_HEIGHT}, 2, false);
    m_keyHighlight->SetOpacity(100);
    m_keyHighlight->Attach(this, 0);
    SetKeyMarker(m_keyHighlight);

    CImageWidget* background = new CImageWidget(RECT{0, 0, 240, 320}, 0,
                                                GetImage(IMAGE_MENU_BACKGROUND, u"JPEG"), true, false);
    background->Attach(this, BACKGROUND_ID);

    CLabel* version = new CLabel(CWideString(u"v1.0"), RECT{0, 0, 0, 0}, 100, 1, true);
    version->SetFont(GetFont(FONT_LIGHT_BLUE));
    version->SetPosition(5, 316, ALIGN_NEAR, ALIGN_FAR);
    version->Attach(this, 0);

    m_resources.Image(IMAGE_MENU_BACKGROUND);
    // Reached from the keyboard: the keyboard's bar shows from the start.
    if (EnteredByKey())
        ShowKeyHighlight();
}

void CMainMenuScreen::OnDeactivate()
{
    m_resources.ReleaseAll();
    m_items.Clear();
    // Null pointers make the press and key handlers skip the bars until the next activation builds
    // new ones.
    m_highlight = nullptr;
    m_keyHighlight = nullptr;
}

void CMainMenuScreen::OnUpdate(DWORD)
{
}

// Nothing here changes with time.
bool CMainMenuScreen::OnNextUpdate(DWORD, DWORD*)
{
    return false;
}

void CMainMenuScreen::PrepareHighlight(CCanvasWidget* bar, const RECT& item)
{
    int width = item.right - item.left;
    bar->Resize(width, HIGHLIGHT_HEIGHT);
    // Fetched after Resize, which replaces the surface.
    CGapiSurface* surface = bar->GetSurface();
    if (surface)
    {
        RECT whole{0, 0, width, HIGHLIGHT_HEIGHT};
        surface->FillRect(&whole, MENU_HIGHLIGHT_FILL, 0, nullptr);
        surface->DrawRect(&whole, MENU_HIGHLIGHT_OUTLINE, 0);
    }
}

// Goes by the coordinates alone, not the widget. The click sounds even when the tap misses every
// item.
void CMainMenuScreen::OnWidgetPressed(CWidget*, int x, int y)
{
    PlayClick();

    int item = ItemAt(x, y);
    if (item < 0 || !m_highlight)
        return;

    // The flash stands in for the keyboard's bar while it runs.
    if (m_keyHighlight)
        m_keyHighlight->SetVisible(false);
    const RECT& r = m_items[item];
    PrepareHighlight(m_highlight, r);
    m_highlight->SetPosition(r.left, r.top, ALIGN_NEAR, ALIGN_NEAR);
    m_highlight->SetVisible(true);
    RunFor(100, false, false, false);
    m_highlight->SetVisible(false);
    RunFor(10, false, false, false);

    int target = MENU_ITEMS[item].target;
    ScreenEntry entry;
    if (item == MENU_ITEM_TOURNAMENT)
    {
        // Today's challenge; without a readable date there is none.
        entry.mode = TodaysChallengeDay();
        // The flash has already run, so the menu simply stays.
        if (entry.mode == ORDINARY_GAME)
            return;
    }
    if (target >= 0)
        RequestSwitch(target, entry);
}

// ---- keys -------------------------------------------------------------------

void CMainMenuScreen::ShowKeyHighlight()
{
    // Also covers the inactive menu, whose list is empty.
    if (!m_keyHighlight || m_keyItem < 0 || m_keyItem >= m_items.Count())
        return;
    const RECT& r = m_items[m_keyItem];
    PrepareHighlight(m_keyHighlight, r);
    m_keyHighlight->SetPosition(r.left, r.top, ALIGN_NEAR, ALIGN_NEAR);
    m_keyHighlight->SetVisible(true);
}

void CMainMenuScreen::ChooseItem(int item)
{
    if (item < 0 || item >= m_items.Count())
        return;
    const RECT& r = m_items[item];
    // Read before the tap, because OnWidgetPressed hides the keyboard's bar.
    bool shown = m_keyHighlight && m_keyHighlight->IsVisible();
    // An item that stays on the menu gives the bar back after its flash.
    if (TapByKey((r.left + r.right) / 2, (r.top + r.bottom) / 2) && shown)
        ShowKeyHighlight();
}

void CMainMenuScreen::OnKeyAction(int action, DWORD virtualKey, bool repeat)
{
    switch (action)
    {
    case MENU_KEY_STEP:
    {
        int count = m_items.Count();
        // Keeps the remainder below from dividing by zero.
        if (count == 0)
            return;
        // The first press shows the bar where it stands.
        if (m_keyHighlight && m_keyHighlight->IsVisible())
            m_keyItem = (m_keyItem + (virtualKey == VK_DOWN ? 1 : count - 1)) % count;
        // Up adds count - 1 rather than subtracting 1, so the sum is never negative: with 6 items,
        // Up from 0 gives 5 % 6 = 5, and Down from 5 gives 6 % 6 = 0.
        ShowKeyHighlight();
        break;
    }
    case MENU_KEY_CHOOSE:
        ChooseItem(m_keyItem);
        break;
    // Escape and F1 leave m_keyItem alone, so a bar that comes back returns to the item it marked
    // before.
    case MENU_KEY_EXIT:
        ChooseItem(MENU_ITEM_EXIT);
        break;
    case MENU_KEY_HELP:
        ChooseItem(MENU_ITEM_HELP);
        break;
    default:
        break;
    }
}
