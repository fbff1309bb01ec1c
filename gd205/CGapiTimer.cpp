#include "gd205/CGapiTimer.h"

#include "platform/windows.h"

CGapiTimer::CGapiTimer() = default;
CGapiTimer::~CGapiTimer() = default;

HRESULT CGapiTimer::StartTimer(DWORD framesPerSecond)
{
    if (framesPerSecond == 0 || framesPerSecond > 1000)
        return GDERR_INVALIDPARAMS;
    fps_ = framesPerSecond;
    start_ = PlatformSteadyMicroseconds();
    frame_ = 0;
    return GD_OK;
}

HRESULT CGapiTimer::WaitForNextFrame()
{
    if (fps_ == 0)
        return GDERR_NOTOPEN;
    // Due times are counted from the start, so rounding never adds up to drift.
    const int64_t due = start_ + (frame_ + 1) * 1000000 / fps_;
    const int64_t now = PlatformSteadyMicroseconds();
    ++frame_;
    if (now >= due)
    {
        if (now - due >= 1000000 / fps_)
        {
            start_ = now; // more than a frame behind: count again from here
            frame_ = 0;
        }
        return GD_FRAMEALREADYDUE;
    }
    PlatformSleepMicroseconds(due - now);
    return GD_OK;
}
