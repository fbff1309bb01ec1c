// A two-frame picture that acts as a push button or as a toggle. Frame 0 is
// the released (or off) state, frame 1 the pressed (or on) state. Reports a
// press through the owner screen's OnWidgetPressed.
#pragma once

#include "ui/ImageWidget.h"

class CImageButton : public CImageWidget, public CInputListener
{
  public:
    CImageButton(const RECT& rect, int depth, CGapiSurface* surface, bool toggle, bool visible,
                 bool alphaMask);
    ~CImageButton() override;

    // Taps count where the picture shows (InkBounds), not on the transparent
    // margin around it.
    bool HitTest(int x, int y) override;
    void Attach(CScreen* screen, int id) override;
    void Detach() override;
    bool OnInput(InputEvent event) override;

    // Added operations.
    virtual void SetState(int state);
    int GetState() const { return state; }

    bool toggle;
    bool pressed;
    int state;
};
