// Fades a widget's opacity from one value to another, optionally and back.
#pragma once

#include "ui/Tween.h"

class CWidget;

class CFadeTween : public CTween
{
  public:
    CFadeTween(CWidget* widget, int duration, int from, int to, int repeatCount, bool pingPong);

    void Update(DWORD tick) override;
    void Finish() override;

    // Fields, in order.
    CWidget* widget;
    int from;
    int to;
    int repeatCount;
    int repeatsDone;
    bool pingPong;
    bool secondHalf;
    double rate; // opacity units per millisecond
    int direction; // +1 or -1
};
