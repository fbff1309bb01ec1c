// Steps a widget through the frames of its strip.
#pragma once

#include "ui/Tween.h"

class CWidget;

class CFrameTween : public CTween
{
  public:
    // frameCount < 1 takes the whole strip: the widget's surface width divided
    // by the width of its source rectangle.
    CFrameTween(CWidget* widget, bool detachAtEnd, int duration, int frameCount, bool loopForever,
                bool pingPong, bool reverse);
    CFrameTween(CWidget* widget, bool detachAtEnd, int duration, int frameCount, int repeatCount,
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

  private:
    void Init(CWidget* widget, bool detachAtEnd, int duration, int frameCount, bool pingPong,
              bool reverse);
};
