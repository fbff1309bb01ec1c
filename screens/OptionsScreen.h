// Options: sound effects and music on or off, and their volumes. Changes
// take effect at once and are written to the registry when the screen is
// left.
#pragma once

#include "app/Screen.h"
#include "screens/FrontEnd.h"

class CImageButton;
class CSlider;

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

private:
    void AddText(const WCHAR* text, int x, int y, CGapiBitmapFont* font);
    CImageButton* AddCheckBox(int centreX, int centreY, int id, bool on, CGapiSurface* knob);
    CSlider* AddSlider(const RECT& thumb, const RECT& track, int id, DWORD value, CGapiSurface* knob);

    CScreenResources m_resources;
};
