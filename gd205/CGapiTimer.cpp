#include "gd205/CGapiTimer.h"

#include <algorithm>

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

int64_t CGapiTimer::FirstFrameAtOrAfter(int64_t micros) const
{
    int64_t frame = micros <= start_ ? 0 : (micros - start_) * fps_ / 1000000;
    while (FrameTime(frame) < micros)
        ++frame;
    while (frame > 0 && FrameTime(frame - 1) >= micros)
        --frame;
    return frame;
}

// Ends a wait at the given frame: sleeps what is left of it, or reports it
// due when the clock is more than lateness past it.
HRESULT CGapiTimer::Arrive(int64_t frame, int64_t lateness)
{
    frame_ = frame;
    const int64_t due = FrameTime(frame);
    const int64_t now = PlatformSteadyMicroseconds();
    if (now < due)
    {
        PlatformSleepMicroseconds(due - now);
        return GD_OK;
    }
    if (now - due <= lateness)
        return GD_OK;
    if (now - due >= 1000000 / fps_)
    {
        start_ = now;
        frame_ = 0;
    }
    return GD_FRAMEALREADYDUE;
}

HRESULT CGapiTimer::WaitForFrameOrWake(int64_t dueMicros, HANDLE wake)
{
    if (fps_ == 0)
        return GDERR_NOTOPEN;
    int64_t frame = frame_ + 1;
    if (dueMicros < 0)
        frame = -1;
    else if (dueMicros > FrameTime(frame))
        frame = FirstFrameAtOrAfter(dueMicros);
    if (!wake)
        return frame < 0 ? GDERR_INVALIDPARAMS : Arrive(frame, 0);
    const int64_t now = PlatformSteadyMicroseconds();
    if (frame == frame_ + 1 || (frame >= 0 && FrameTime(frame) <= now))
        return frame == frame_ + 1 ? WaitForNextFrame() : Arrive(frame, 0);
    // The wait is rounded up to whole milliseconds; a frame reached that much
    // late is on time.
    DWORD milliseconds = INFINITE;
    if (frame >= 0)
    {
        const int64_t left = (FrameTime(frame) - now + 999) / 1000;
        milliseconds = left >= (int64_t)INFINITE ? INFINITE - 1 : (DWORD)left;
    }
    if (WaitForSingleObject(wake, milliseconds) != WAIT_OBJECT_0)
        return Arrive(frame, 1000);
    // Woken: the frame after the wake, as the frame loop would have met it.
    const int64_t woken = std::max(FirstFrameAtOrAfter(PlatformSteadyMicroseconds()), frame_ + 1);
    return Arrive(frame >= 0 ? std::min(woken, frame) : woken, 0);
}
