// The frame clock: paces frames at a fixed rate on a steady clock.
//
// When the test controls run the virtual clock, waiting advances that clock
// instead of sleeping.
#pragma once

#include <cstdint>

#include "gd205/GapiTypes.h"

class CGapiTimer
{
public:
    CGapiTimer();
    virtual ~CGapiTimer();

    // (Re)starts the clock: the first frame is due one period from now.
    // 1 to 1000 frames per second.
    HRESULT StartTimer(DWORD framesPerSecond);
    // Returns when the next frame is due: GD_OK after waiting for it, or
    // GD_FRAMEALREADYDUE at once when it was already due. A loop that fell
    // more than a frame behind starts counting again from now instead of
    // racing to catch up.
    HRESULT WaitForNextFrame();

    DWORD GetFrameRate() const { return fps_; }

private:
    DWORD fps_ = 0;
    int64_t start_ = 0; // microseconds of the platform's steady clock
    int64_t frame_ = 0; // frames counted since start_
};
