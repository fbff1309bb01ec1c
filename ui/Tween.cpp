/*
 * Keeps the clock and the lifetime of an animation; derived classes supply Update and Finish. Time
 * is measured from startTick, which Resume and StepPass move instead of keeping a separate total.
 */
#include "ui/Tween.h"

#include "app/Screen.h"

CTween::CTween()
    : refCount(0), startTick(0), pauseTick(0), duration(0), started(false), finished(false),
      enabled(true), paused(false), screen(nullptr)
{
}

CTween::~CTween() = default;

void CTween::Start(DWORD tick)
{
    startTick = tick;
    pauseTick = 0;
    started = true;
    finished = false;
    paused = false;
}

void CTween::Enable() { enabled = true; }

DWORD CTween::NextUpdate(DWORD tick) { return tick; }

void CTween::Pause(DWORD tick)
{
    pauseTick = tick;
    paused = true;
}

void CTween::Resume(DWORD tick)
{
    // Moves the start by the length of the pause: started at 1000, paused at 1500 and resumed at
    // 1800, the start becomes 1300 and 500 ms have still elapsed.
    startTick += tick - pauseTick;
    paused = false;
}

void CTween::Attach(CScreen* target, int)
{
    if (!target)
        return;
    screen = target;
    target->AddTween(this);
}

void CTween::Detach()
{
    if (!screen)
        return;
    CScreen* owner = screen;
    // The extra reference keeps the tween alive while the list drops its own, so screen can still
    // be cleared.
    AddRef();
    owner->RemoveTween(this);
    screen = nullptr;
    Release(true);
}

bool CTween::StepPass(DWORD tick, int e, bool pingPong, bool& secondHalf, int& repeatsDone)
{
    if (!pingPong)
    {
        if (e >= duration)
        {
            ++repeatsDone;
            // The new pass starts at this frame, so any overshoot is dropped: 16 ms when e is 1016
            // of 1000.
            startTick = tick;
        }
        return false;
    }
    if (e >= duration / 2 && !secondHalf)
    {
        secondHalf = true;
        startTick = tick;
        return true;
    }
    if (e >= duration)
    {
        secondHalf = false;
        ++repeatsDone;
        startTick = tick;
        return true;
    }
    return false;
}

int CTween::AddRef() { return ++refCount; }

int CTween::Release(bool deleteAtZero)
{
    int left = --refCount;
    if (left == 0 && deleteAtZero)
        delete this;
    return left;
}
