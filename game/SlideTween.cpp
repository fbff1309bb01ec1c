/*
 * Places a widget on a straight line by elapsed time and ends the slide by position, not by time:
 * mode picks the coordinate that is compared with its target. Finish only sets the flag and moves
 * nothing.
 */
#include "game/SlideTween.h"

#include "ui/Widget.h"

CSlideTween::CSlideTween(CScreen* screen, CWidget* target, int x0, int y0, int x1, int y1, int duration, int mode)
    : target(target), mode(mode), owner(screen), x0(x0), y0(y0), x1(x1), y1(y1), x(x0), y(y0)
{
    this->duration = duration > 0 ? duration : 1;
}

CSlideTween::~CSlideTween() = default;

void CSlideTween::Update(DWORD tick)
{
    int t = Elapsed(tick);
    // Multiplying first keeps the fraction: 100 pixels at t = 50 of 200 give 25, where 50 / 200
    // would be 0.
    y = y0 + (y1 - y0) * t / duration;
    x = x0 + (x1 - x0) * t / duration;
    bool done = false;
    switch (mode)
    {
    case SLIDE_X_FALLS:
        done = x <= x1;
        if (done)
            x = x1;
        break;
    case SLIDE_X_RISES:
        done = x >= x1;
        if (done)
            x = x1;
        break;
    case SLIDE_Y_FALLS:
        done = y <= y1;
        if (done)
            y = y1;
        break;
    }
    if (target)
        target->SetPosition(x, y, ALIGN_CENTER, ALIGN_CENTER);
    if (done)
        Finish();
}

void CSlideTween::Finish() { finished = true; }
