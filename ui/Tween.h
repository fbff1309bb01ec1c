// Base class of the timed animations a screen advances once per frame.
//
// Like widgets, tweens are owned by the screen lists they are attached to:
// Attach appends the tween to the screen's tweens (one reference), Detach
// removes it again and the tween deletes itself when no list holds it.
// Ticks are the 32-bit millisecond tick count.
#pragma once

#include "platform/wintypes.h"

class CScreen;

class CTween
{
  public:
    CTween();
    virtual ~CTween();
    CTween(const CTween&) = delete;
    CTween& operator=(const CTween&) = delete;

    // Virtual operations, in slot order.
    virtual void Start(DWORD tick);
    virtual void Enable();
    virtual void Update(DWORD tick) = 0;
    virtual void Finish() = 0;
    virtual void Pause(DWORD tick);
    virtual void Resume(DWORD tick);
    virtual void Attach(CScreen* screen, int messageId);
    virtual void Detach();
    // The first tick at which Update can change anything, given the frame
    // run at tick (tick itself: the next frame). Here: every frame.
    virtual DWORD NextUpdate(DWORD tick);

    int AddRef();
    int Release(bool deleteAtZero = true);

    // Milliseconds from the start tick to tick (wraps with the tick count).
    int Elapsed(DWORD tick) const { return static_cast<int>(tick - startTick); }

  protected:
    // The passes of the derived tweens, e ms into the current one at tick: a
    // pass ends after the duration and a new one starts at tick. A ping-pong
    // pass turns halfway (secondHalf set) and runs back for a full duration
    // after the turn. True when the tween turns, at the half and at the end
    // of a ping-pong pass; repeatsDone counts the passes ended.
    bool StepPass(DWORD tick, int e, bool pingPong, bool& secondHalf, int& repeatsDone);

  public:

    // Fields, in order.
    int refCount;
    DWORD startTick;
    DWORD pauseTick;
    int duration;
    bool started;
    bool finished;
    bool enabled;
    bool paused;
    CScreen* screen;
};
