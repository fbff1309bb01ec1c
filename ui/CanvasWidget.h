// A widget that draws a surface of its own, created at the widget's size.
#pragma once

#include "ui/Widget.h"

class CCanvasWidget : public CWidget
{
  public:
    CCanvasWidget(const RECT& rect, int depth, bool visible);
    ~CCanvasWidget() override;

    CGapiSurface* GetSurface() override;
    void SetSourceRect(const RECT& rect) override;
    void Draw(CGapiSurface* target) override;

    // Added after the operations of CWidget: recreates the canvas at that
    // size (black) and shows all of it.
    virtual void Resize(int width, int height);

    // Owned.
    CGapiSurface* surface;

  protected:
    // Recreates the canvas surface at width x height (black); false on failure.
    bool RecreateSurface(int width, int height);
};
