// CFlyTween: carries an animated sprite in a straight line, for rockets that
// arrive on the field or fly off it.
#pragma once

#include "ui/Tween.h"

class CScreen;
class CAnimatedSprite;

// Which coordinate ends the flight.
enum
{
    FLY_Y_FALLS = 0,
    FLY_X_RISES = 1,
    FLY_Y_RISES = 2,
    FLY_X_FALLS = 3,
};

class CFlyTween : public CTween
{
public:
    // The caller attaches and starts it.
    CFlyTween(CScreen* screen, CAnimatedSprite* target, int x0, int y0, int x1, int y1, int duration, int mode);
    ~CFlyTween() override;

    void Update(DWORD tick) override;
    // Marks it finished and puts the sprite's picture back to its first frame.
    void Finish() override;

    CScreen* owner;
    CAnimatedSprite* target;
    int x0, y0;
    int x1, y1;
    int mode;
    int x, y;
};
