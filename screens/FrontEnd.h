// Pieces shared by the front-end screens.
#pragma once

#include "platform/wintypes.h"
#include "support/GrowArray.h"
#include "support/RegistryLayout.h"
#include "support/WideString.h"

class CGapiSurface;
class CGapiBitmapFont;

// Resource ids of the front-end pictures and fonts.
enum
{
    IMAGE_FRONT_BACKGROUND = 168,  // JPEG: background of high scores, options, help, name entry
    IMAGE_MENU_BACKGROUND = 169,   // JPEG: the main menu with its item words
    IMAGE_KNOB = 174,              // GIF: slider knob and check box, 2 frames + mask
    IMAGE_CAPTION_MENU = 218,      // GIF: the word MENU + mask
    IMAGE_CAPTION_PLAY = 219,      // GIF: the word PLAY + mask
    FONT_LIGHT_BLUE = 117,         // GIF font strips
    FONT_SMALL = 122,
    FONT_FRONT = 175,
};

// The colour words of the front-end panels.
const DWORD PANEL_FILL = 0x767676;
const DWORD PANEL_OUTLINE = 0xFAFAFA;
const DWORD HOT_ZONE_FILL = 0xC8C8C8;

// Plays the front-end click when sound effects are on and the click loaded.
void PlayClick();

CGapiSurface* GetImage(int id, const WCHAR* type);
CGapiBitmapFont* GetFont(int id);

class CScreen;
class CWidget;
class CSlider;
// The front-end background and the MENU and PLAY buttons shared by the
// high-score, options and help screens: an invisible tap zone for each (ids
// menuId and playId) and its caption picture, 50 x 14, at captionTop. The
// zones are given back through menuButton and playButton when not null.
void AttachBackgroundAndButtons(CScreen* screen, const RECT& menuZone, const RECT& playZone, LONG captionTop,
                                int menuId, int playId, CWidget** menuButton = nullptr,
                                CWidget** playButton = nullptr);

// The key actions of a screen with MENU and PLAY buttons (its key table
// binds Escape and Backspace to MENU, Enter to PLAY); a screen numbers its
// own actions from FRONT_END_KEY_COUNT on.
enum
{
    FRONT_END_KEY_MENU,
    FRONT_END_KEY_PLAY,
    FRONT_END_KEY_COUNT
};

// Runs a MENU or PLAY key action as a tap on its button. True when the
// action was one of them.
bool PressFrontEndButton(CScreen* screen, int action, CWidget* menuButton, CWidget* playButton);

// Keys and the wheel for a list shown through a window that a 0..100 slider
// moves (the help text, the high-score table): each step sets the slider and
// reports it to the screen as a drag of the slider does.
class CSliderScroll
{
public:
    // The content widget shows contentHeight pixels through a window of
    // windowHeight (its source rectangle); a line is lineHeight; the wheel
    // works over wheelZone.
    void Set(CScreen* screen, CSlider* slider, CWidget* content, int contentHeight, int windowHeight,
             int lineHeight, const RECT& wheelZone);
    void Clear() { Set(nullptr, nullptr, nullptr, 0, 0, 1, RECT{0, 0, 0, 0}); }
    // Up, Down, Page Up, Page Down, Home, End; true when the key was one.
    bool OnKey(DWORD virtualKey);
    // A notch of the wheel (WHEEL_DELTA) over the zone is a line; parts of
    // notches add up.
    void OnWheel(int x, int y, int delta);

private:
    void ScrollBy(int pixels);
    void ScrollToValue(unsigned value);

    CScreen* m_screen = nullptr;
    CSlider* m_slider = nullptr;
    CWidget* m_content = nullptr;
    RECT m_wheelZone{0, 0, 0, 0};
    int m_range = 0;
    int m_window = 0;
    int m_line = 1;
    int m_wheelRest = 0;
};

// The resource ids a screen loaded and gives back to the caches when it
// is left.
class CScreenResources
{
public:
    void Image(int id) { m_images.Add(id); }
    void Font(int id) { m_fonts.Add(id); }
    // Releases the images, then the fonts, each from the last recorded to the
    // first, and forgets them.
    void ReleaseAll();

private:
    CGrowArray<int> m_images;
    CGrowArray<int> m_fonts;
};

// Width of the text in the font with the letter spacing between characters.
int SpacedTextWidth(const WCHAR* text, CGapiBitmapFont* font, int spacing);

// Draws text character by character with the letter spacing after every
// character. x is the left edge (hAlign 0) or the centre (hAlign 1); y is the
// top (vAlign 0) or the vertical centre (vAlign 1). Characters that would
// reach to or past maxRight are left out. Returns the width of the text.
int DrawSpacedText(CGapiSurface* target, int x, int y, const WCHAR* text, CGapiBitmapFont* font,
                   int spacing, int hAlign, int vAlign, int maxRight = 0x7FFFFFFF);

// Decimal text of an unsigned number.
CWideString UnsignedText(DWORD n);
