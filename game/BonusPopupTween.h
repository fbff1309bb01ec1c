// CBonusPopupTween: fades the bonus picture in, shrinks it and sends it to
// the score panel, where it disappears.
#pragma once

#include "ui/Tween.h"

class CScreen;
class CRotatableImageWidget;

class CBonusPopupTween : public CTween
{
public:
    // Centres the picture at (x0, y0) and fades it in from opacity 0 to 110;
    // blocks for 700 ms of nested frames. The caller attaches and starts it
    // afterwards.
    CBonusPopupTween(CScreen* screen, CRotatableImageWidget* picture, int x0, int y0, int x1, int y1);
    ~CBonusPopupTween() override;

    void Update(DWORD tick) override;
    // Marks it finished and hides the picture (it stays attached).
    void Finish() override;

    CScreen* owner;
    CRotatableImageWidget* picture;
    int x0, y0;
    int x1, y1;
    int scaleCounter;
    float growth;
    bool shrinking;
    bool moving;
    int shrinkTime;
};

// Shows the bonus picture (GIF 222, the number 1000) on a screen and starts
// its pop-up; blocks while it fades in.
void ShowBonusPopup(CScreen* screen);
