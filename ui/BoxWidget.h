// A filled rectangle with an optional one-pixel outline: panels, button
// backgrounds, the keys of the on-screen keyboard.
#pragma once

#include "ui/Widget.h"

class CBoxWidget : public CWidget
{
  public:
    CBoxWidget(const RECT& rect, int depth, DWORD fillColor, bool visible);
    ~CBoxWidget() override;

    void Draw(CGapiSurface* target) override;
    // A box ignores colour keys.
    void SetColorKey(DWORD color) override;
    void SetColorKeyFromPixel(int x, int y) override;

    DWORD fillColor;
    // COLORKEY_FROM_PIXEL = no outline. Screens set it directly.
    DWORD outlineColor;
};
