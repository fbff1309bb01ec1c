// A knob picture that slides along a horizontal or vertical track. The value
// runs from 0 to the maximum; the whole stretch the knob is drawn on (not
// only the knob where it stands) takes the stylus. Reports every change through the owner screen's OnWidgetPressed.
#pragma once

#include "ui/ImageWidget.h"

class CSlider : public CImageWidget, public CInputListener
{
  public:
    // rect is the knob's place at value 0.
    CSlider(const RECT& rect, unsigned maximum, int depth, CGapiSurface* surface, int horizontal,
            int trackLength, bool visible, bool alphaMask);
    ~CSlider() override;

    bool HitTest(int x, int y) override;
    void Attach(CScreen* screen, int id) override;
    void Detach() override;
    bool OnInput(InputEvent event) override;

    // Added operations.
    virtual void SetValue(unsigned value);
    virtual unsigned GetValue();
    virtual void DragTo(int x, int y);
    virtual void SetTrackLength(int length);

    // Fields, in order.
    int horizontal;
    bool dragging;
    unsigned maximum;
    unsigned value;
    int trackLength;
    POINT origin;
    RECT hitRect;

  private:
    void PlaceKnob(int offset);
};
