// Options: sound effects and music on or off, and their volumes. Changes
// take effect at once and are written to the registry when the screen is
// left.
#pragma once

#include "app/Screen.h"
#include "screens/FrontEnd.h"

class CCanvasWidget;
class CImageButton;
class CSlider;

// The controls the keys move between, in their order on the screen.
enum
{
    OPTIONS_FOCUS_SOUND_ONOFF,
    OPTIONS_FOCUS_SOUND_VOLUME,
    OPTIONS_FOCUS_MUSIC_ONOFF,
    OPTIONS_FOCUS_MUSIC_VOLUME,
    OPTIONS_FOCUS_COUNT
};
// Volume steps of the Left and Right keys, and of Page Up and Page Down.
const int OPTIONS_VOLUME_STEP = 1;
const int OPTIONS_VOLUME_PAGE = 8;
// The frame around the control the keys work on.
const DWORD OPTIONS_FOCUS_COLOR = 0x27D2FF;

// Widget ids of the options screen.
enum
{
    OPTIONS_ID_MENU = 1,
    OPTIONS_ID_PLAY = 2,
    OPTIONS_ID_SOUND_ONOFF = 3,
    OPTIONS_ID_SOUND_VOLUME = 4,
    OPTIONS_ID_MUSIC_ONOFF = 5,
    OPTIONS_ID_MUSIC_VOLUME = 6,
};

class COptionsScreen : public CScreen
{
public:
    COptionsScreen();
    ~COptionsScreen() override;

    void OnActivate() override;
    void OnDeactivate() override;
    void OnUpdate(DWORD time) override;
    bool OnNextUpdate(DWORD tick, DWORD* due) override;
    void OnWidgetPressed(CWidget* widget, int x, int y) override;
    // Escape and Backspace MENU, Enter PLAY; Tab, Down and Up move the focus
    // frame, Space switches its check box, Left and Right (Page Up and Page
    // Down a page) move its slider.
    void OnKeyAction(int action, DWORD virtualKey, bool repeat) override;
    // A pad's A switches the focused box on or off (Space); Start plays.
    DWORD PadKey(DWORD padKey) override;

    // The control the keys work on (OPTIONS_FOCUS_*), and its frame, shown
    // once a key was pressed and hidden while the pointer is used.
    int GetFocus() const { return m_focus; }
    CCanvasWidget* GetFocusFrame() const { return m_focusFrame; }

private:
    void ShowFocus();
    void StepSlider(int step);

    void AddText(const WCHAR* text, int x, int y, CGapiBitmapFont* font, int room);
    CImageButton* AddCheckBox(int centreX, int centreY, int id, bool on, CGapiSurface* knob);
    CSlider* AddSlider(const RECT& thumb, const RECT& track, int id, DWORD value, CGapiSurface* knob);

    CWidget* m_controls[OPTIONS_FOCUS_COUNT] = {};
    CWidget* m_menuButton = nullptr;
    CWidget* m_playButton = nullptr;
    CCanvasWidget* m_focusFrame = nullptr;
    int m_focus = 0;
    CScreenResources m_resources;
};
