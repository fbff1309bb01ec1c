// A rectangle of a shared surface that can be turned by an angle in degrees and
// scaled by a percentage. A transformed picture is rendered once into surfaces
// of the widget and then blitted every frame; it is rendered again only after
// the angle, the scale, the frame or the source rectangle changed.
#pragma once

#include "ui/Widget.h"

class CRotatableImageWidget : public CWidget
{
  public:
    CRotatableImageWidget(const RECT& rect, int depth, CGapiSurface* source, bool visible,
                          bool alphaMask);
    ~CRotatableImageWidget() override;

    CGapiSurface* GetSurface() override;
    void SetSourceRect(const RECT& rect) override;
    void Draw(CGapiSurface* target) override;
    void SetTransform(int angle, int scale) override;
    void ClearTransformFlags() override;

    // Added after the operations of CWidget.
    virtual RECT GetAlphaRect();

    // Box of rect turned by angle degrees (corners truncated toward zero).
    static RECT RotatedBox(const RECT& rect, int angle);

    CGapiSurface* source;       // shared, from the picture cache
    CGapiSurface* colorSurface; // owned: the rendered picture
    CGapiSurface* maskSurface;  // owned, only with alpha mask: the rendered mask

  private:
    void RecreateSurfaces(int width, int height);
};
