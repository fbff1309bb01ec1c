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
    // Waits, frame by frame on the same beat, for the first frame at or after
    // the given time of the steady clock (never sooner than the next frame;
    // dueMicros < 0: no frame is due), or, when wake is set first, for the
    // first frame after the wake. Returns as WaitForNextFrame does. Without a
    // wake event it is a plain sleep up to the frame.
    HRESULT WaitForFrameOrWake(int64_t dueMicros, HANDLE wake);

    DWORD GetFrameRate() const { return fps_; }
    // When the next frame is due, in microseconds of the steady clock.
    int64_t NextFrameTime() const { return fps_ ? FrameTime(frame_ + 1) : 0; }

private:
    int64_t FrameTime(int64_t frame) const { return start_ + frame * 1000000 / fps_; }
    int64_t FirstFrameAtOrAfter(int64_t micros) const;
    HRESULT Arrive(int64_t frame, int64_t lateness);

    DWORD fps_ = 0;
    int64_t start_ = 0; // microseconds of the platform's steady clock
    int64_t frame_ = 0; // frames counted since start_
};
