// Steps a widget through the frames of its strip.
#pragma once

#include "ui/Tween.h"

class CWidget;

// How many passes a frame tween plays: a number of them, or for ever (until
// someone sets its finished flag). Written out at the call, so that a number
// of passes is never taken for a yes or no:
//   new CFrameTween(ring, true, 1800, 9, FramePasses::Forever(), false, false)
//   new CFrameTween(ghost, true, 300, 10, FramePasses::Times(1), false, false)
class FramePasses
{
  public:
    static FramePasses Forever() { return FramePasses(1, true); }
    static FramePasses Times(int count) { return FramePasses(count, false); }

    int count;
    bool forever;

  private:
    FramePasses(int count_, bool forever_) : count(count_), forever(forever_) {}
};

class CFrameTween : public CTween
{
  public:
    // frameCount < 1 takes the whole strip: the widget's surface width divided
    // by the width of its source rectangle.
    CFrameTween(CWidget* widget, bool detachAtEnd, int duration, int frameCount, FramePasses passes,
                bool pingPong, bool reverse);

    void Update(DWORD tick) override;
    void Finish() override;
    // The tick at which the strip reaches its next frame.
    DWORD NextUpdate(DWORD tick) override;

    // Fields, in order.
    CWidget* widget;
    bool forward;
    int frameCount;
    int currentFrame;
    int repeatCount;
    int repeatsDone;
    bool loopForever;
    bool pingPong;
    bool secondHalf;
    double frameRate; // frames per millisecond
    bool detachAtEnd;
};
