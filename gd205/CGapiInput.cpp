/*
 * Answers with a fixed key table and passes text input and rumble on to the platform layer. The
 * open flag is only kept for IsOpen, so the other calls work the same before OpenInput and after
 * CloseInput.
 */
#include "gd205/CGapiInput.h"

#include "platform/windows.h"

CGapiInput::CGapiInput() = default;
CGapiInput::~CGapiInput() = default;

HRESULT CGapiInput::OpenInput()
{
    // The keyboard needs no taking on the desktop: the flag is all there is.
    open_ = true;
    return GD_OK;
}

HRESULT CGapiInput::CloseInput()
{
    open_ = false;
    return GD_OK;
}

HRESULT CGapiInput::GetKeyList(GDKEYLIST* keys)
{
    if (!keys)
        return GDERR_INVALIDPARAMS;
    keys->vkUp = VK_UP;
    keys->vkDown = VK_DOWN;
    keys->vkLeft = VK_LEFT;
    keys->vkRight = VK_RIGHT;
    keys->vkA = 'Z';
    keys->vkB = 'X';
    keys->vkC = 'C';
    keys->vkStart = VK_RETURN;
    return GD_OK;
}

HRESULT CGapiInput::StartTextInput()
{
    PlatformTextInput(TRUE);
    return GD_OK;
}

HRESULT CGapiInput::Rumble(WORD low, WORD high, DWORD ms)
{
    // GD_OK says only that the request was passed on, not that a controller rumbled.
    PlatformPadRumble(low, high, ms);
    return GD_OK;
}

HRESULT CGapiInput::StopTextInput()
{
    PlatformTextInput(FALSE);
    return GD_OK;
}
