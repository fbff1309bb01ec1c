#include "screens/MainMenuScreen.h"

#include "game/DailyChallenge.h"
#include "gd205/CGapiSurface.h"
#include "ui/CanvasWidget.h"
#include "ui/ImageWidget.h"
#include "ui/Label.h"

namespace {

struct MenuItem
{
    RECT rect;
    int target;  // screen id, or -1 to stay
};

const MenuItem MENU_ITEMS[MENU_ITEM_COUNT] = {
    {{102, 75, 143, 87}, SCREEN_GAME},
    {{64, 94, 178, 106}, SCREEN_HIGHSCORES},
    {{103, 113, 141, 125}, SCREEN_HELP},
    {{87, 132, 154, 144}, SCREEN_OPTIONS},
    {{69, 151, 175, 163}, SCREEN_GAME},
    {{103, 189, 139, 201}, SCREEN_NONE},
};

const int HIGHLIGHT_HEIGHT = 12;
const int HIGHLIGHT_MAX_WIDTH = 114;
const int BACKGROUND_ID = 1000;

}  // namespace

CMainMenuScreen::CMainMenuScreen()
    : CScreen(SCREEN_MENU, 1, 30, true, false), m_highlight(nullptr)
{
}

CMainMenuScreen::~CMainMenuScreen() = default;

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
    m_items.Clear();
    for (int i = 0; i < MENU_ITEM_COUNT; i++)
        m_items.Add(MENU_ITEMS[i].rect);

    m_highlight = new CCanvasWidget(RECT{0, 0, HIGHLIGHT_MAX_WIDTH, HIGHLIGHT_HEIGHT}, 2, false);
    PrepareHighlight(RECT{0, 0, HIGHLIGHT_MAX_WIDTH, HIGHLIGHT_HEIGHT});
    m_highlight->SetOpacity(100);
    m_highlight->Attach(this, 0);

    CImageWidget* background = new CImageWidget(RECT{0, 0, 240, 320}, 0,
                                                GetImage(IMAGE_MENU_BACKGROUND, u"JPEG"), true, false);
    background->Attach(this, BACKGROUND_ID);

    CLabel* version = new CLabel(CWideString(u"v1.0"), RECT{0, 0, 0, 0}, 100, 1, true);
    version->SetFont(GetFont(FONT_LIGHT_BLUE));
    version->SetPosition(5, 316, ALIGN_NEAR, ALIGN_FAR);
    version->Attach(this, 0);

    m_resources.Image(IMAGE_MENU_BACKGROUND);
}

void CMainMenuScreen::OnDeactivate()
{
    m_resources.ReleaseAll();
    m_items.Clear();
    m_highlight = nullptr;
}

void CMainMenuScreen::OnUpdate(DWORD)
{
}

// Nothing here changes with time.
bool CMainMenuScreen::OnNextUpdate(DWORD, DWORD*)
{
    return false;
}

void CMainMenuScreen::PrepareHighlight(const RECT& item)
{
    int width = item.right - item.left;
    m_highlight->Resize(width, HIGHLIGHT_HEIGHT);
    CGapiSurface* surface = m_highlight->GetSurface();
    if (surface)
    {
        RECT whole{0, 0, width, HIGHLIGHT_HEIGHT};
        surface->FillRect(&whole, MENU_HIGHLIGHT_FILL, 0, nullptr);
        surface->DrawRect(&whole, MENU_HIGHLIGHT_OUTLINE, 0);
    }
}

void CMainMenuScreen::OnWidgetPressed(CWidget*, int x, int y)
{
    PlayClick();

    int item = ItemAt(x, y);
    if (item < 0 || !m_highlight)
        return;

    const RECT& r = m_items[item];
    PrepareHighlight(r);
    m_highlight->SetPosition(r.left, r.top, ALIGN_NEAR, ALIGN_NEAR);
    m_highlight->SetVisible(true);
    RunFor(100, false, false, false);
    m_highlight->SetVisible(false);
    RunFor(10, false, false, false);

    int target = MENU_ITEMS[item].target;
    if (item == MENU_ITEM_TOURNAMENT)
    {
        // Today's challenge; without a readable date there is none.
        DWORD today = TodaysChallengeDay();
        if (today == ORDINARY_GAME)
            return;
        SetNextGameMode(today);
    }
    if (target >= 0)
        RequestSwitch(target);
}
