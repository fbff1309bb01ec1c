// A widget that shows a rectangle of a shared surface (from the picture cache),
// colour-keyed or through the alpha mask stored below the picture.
#pragma once

#include "ui/Widget.h"

class CImageWidget : public CWidget
{
  public:
    CImageWidget(const RECT& rect, int depth, CGapiSurface* surface, bool visible, bool alphaMask);
    ~CImageWidget() override;

    CGapiSurface* GetSurface() override;
    void SetSourceRect(const RECT& rect) override;
    void Draw(CGapiSurface* target) override;

    // The part of the bounds where the picture shows: the box around the
    // pixels whose mask is not black (with the alpha-mask flag) or whose
    // colour is not the key (with a colour key). The whole bounds for a
    // picture drawn whole, or one that shows nothing.
    RECT InkBounds();

    // Shared; owned by the picture cache, never deleted here.
    CGapiSurface* surface;
};
