// The main menu: the hub of the program. Its items are words painted into
// the background picture; a tap on one flashes a highlight bar over it and
// goes where the item leads.
#pragma once

#include "app/Screen.h"
#include "screens/FrontEnd.h"

class CCanvasWidget;

// The menu items in the order they are tested.
enum
{
    MENU_ITEM_PLAY,
    MENU_ITEM_HALL_OF_FAME,
    MENU_ITEM_HELP,
    MENU_ITEM_OPTIONS,
    MENU_ITEM_TOURNAMENT,
    MENU_ITEM_EXIT,
    MENU_ITEM_COUNT
};

// The colours of the highlight bar.
const DWORD MENU_HIGHLIGHT_FILL = 0x27D2FF;
const DWORD MENU_HIGHLIGHT_OUTLINE = 0x032071;

class CMainMenuScreen : public CScreen
{
public:
    CMainMenuScreen();
    ~CMainMenuScreen() override;

    void OnActivate() override;
    void OnDeactivate() override;
    void OnUpdate(DWORD time) override;
    bool OnNextUpdate(DWORD tick, DWORD* due) override;
    void OnWidgetPressed(CWidget* widget, int x, int y) override;
    // Up and Down move the keyboard's bar (held, they walk on), Enter and
    // Space choose its item, Escape EXIT and F1 HELP.
    void OnKeyAction(int action, DWORD virtualKey, bool repeat) override;

    // The item whose rectangle holds (x, y) (left and top inclusive, right
    // and bottom exclusive), or -1. No items while the menu is not active.
    int ItemAt(int x, int y) const;
    // The highlight bar while the menu is active.
    CCanvasWidget* GetHighlight() const { return m_highlight; }
    // The keyboard's highlight: the item Enter chooses (PLAY at every
    // activation), shown once a key moved it, hidden while the pointer is used.
    CCanvasWidget* GetKeyHighlight() const { return m_keyHighlight; }
    int GetKeyItem() const { return m_keyItem; }

private:
    // Sizes the bar to the item, and fills and outlines it afresh (resizing
    // gives it a new, black surface).
    void PrepareHighlight(CCanvasWidget* bar, const RECT& item);
    void ShowKeyHighlight();
    // Chooses the item as a tap on the middle of its word does.
    void ChooseItem(int item);

    CGrowArray<RECT> m_items;
    CCanvasWidget* m_highlight;
    CCanvasWidget* m_keyHighlight;
    int m_keyItem;
    CScreenResources m_resources;
};
