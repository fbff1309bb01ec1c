// The handheld's hardware keys, mapped to keys of the desktop keyboard.
#pragma once

#include <atomic>

#include "gd205/GapiTypes.h"

// Virtual key codes the window sends for each hardware key.
struct GDKEYLIST
{
    DWORD vkUp;    // cursor up
    DWORD vkDown;  // cursor down
    DWORD vkLeft;  // cursor left
    DWORD vkRight; // cursor right
    DWORD vkA;     // key Z
    DWORD vkB;     // key X
    DWORD vkC;     // key C
    DWORD vkStart; // Return
};

class CGapiInput
{
public:
    CGapiInput();
    virtual ~CGapiInput();

    HRESULT OpenInput();  // takes the hardware keys
    HRESULT CloseInput(); // gives them back
    // Fills keys with the key codes (whether or not the input is open).
    HRESULT GetKeyList(GDKEYLIST* keys);
    // Typed text (WM_CHAR) from the desktop's keyboard layout, dead keys and
    // compose: on while a screen takes text, off otherwise (off at start).
    HRESULT StartTextInput();
    HRESULT StopTextInput();
    // A short rumble of the game controllers that have one (strengths of the
    // heavy and the light motor 0..65535, for ms milliseconds).
    HRESULT Rumble(WORD low, WORD high, DWORD ms);

    bool IsOpen() const { return open_.load(); }

private:
    std::atomic<bool> open_{false};
};
