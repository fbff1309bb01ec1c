/*
 * Moves a sprite along a straight line by elapsed time, and ends the flight when the one
 * coordinate chosen by mode reaches its end.
 */
#include "game/FlyTween.h"

#include "game/AnimatedSprite.h"

CFlyTween::CFlyTween(CScreen* screen, CAnimatedSprite* target, int x0, int y0, int x1, int y1, int duration, int mode)
    : owner(screen), target(target), x0(x0), y0(y0), x1(x1), y1(y1), mode(mode), x(x0), y(y0)
{
    // Update divides by the duration, so zero or less becomes 1.
    this->duration = duration > 0 ? duration : 1;
}

CFlyTween::~CFlyTween() = default;

void CFlyTween::Update(DWORD tick)
{
    int t = Elapsed(tick);
    y = y0 + (y1 - y0) * t / duration;
    x = x0 + (x1 - x0) * t / duration;
    bool done = false;
    switch (mode)
    {
    case FLY_Y_FALLS:
        done = y <= y1;
        // A late tick overshoots: from 100 to 0 in 200 ms, t = 210 gives -5, which is put back to
        // 0.
        if (done)
            y = y1;
        break;
    case FLY_X_RISES:
        done = x >= x1;
        if (done)
            x = x1;
        break;
    case FLY_Y_RISES:
        done = y >= y1;
        if (done)
            y = y1;
        break;
    case FLY_X_FALLS:
        done = x <= x1;
        if (done)
            x = x1;
        break;
    }
    if (target)
        target->SetCentre(x, y);
    if (done)
        Finish();
}

void CFlyTween::Finish()
{
    finished = true;
    if (target)
        target->ResetFrame();
}
