// CSlideTween: moves a widget's centre in a straight line over a duration;
// used for the two panels of the opening.
#pragma once

#include "ui/Tween.h"

class CScreen;
class CWidget;

// Which coordinate ends the slide.
enum
{
    SLIDE_X_FALLS = 0,  // ends when x has fallen to the target
    SLIDE_X_RISES = 1,  // ends when x has risen to it
    SLIDE_Y_FALLS = 2,  // ends when y has fallen to it
};

class CSlideTween : public CTween
{
public:
    // The caller attaches and starts it.
    CSlideTween(CScreen* screen, CWidget* target, int x0, int y0, int x1, int y1, int duration, int mode);
    ~CSlideTween() override;

    void Update(DWORD tick) override;
    void Finish() override;

    CWidget* target;
    int mode;
    CScreen* owner;
    int x0, y0;
    int x1, y1;
    int x, y;
};
