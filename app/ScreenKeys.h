// A screen's keys in one table: for each key, the action a press runs,
// whether an auto-repeat of the held key runs it again, and whether a press
// does what a tap does (it ends an interruptible nested frame loop early, as
// a tap would: CScreen::IsTapKey).
#pragma once

#include "platform/wintypes.h"

struct KeyBinding
{
    DWORD virtualKey;
    int action;    // the screen's own number, handed to CScreen::OnKeyAction
    bool repeats;  // a held key runs the action again at each repeat
    bool tap;      // a press does what a tap does
};

// The entry of the key in a table of count entries, or null.
const KeyBinding* FindKeyBinding(const KeyBinding* table, int count, DWORD virtualKey);
