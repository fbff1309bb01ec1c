/*
 * Paints the widget's bounds straight onto the target: first the fill, at the widget's opacity
 * when useOpacity is set, then an outline on top, which is drawn without the opacity flag.
 */
#include "ui/BoxWidget.h"

#include "gd205/gd205.h"

CBoxWidget::CBoxWidget(const RECT& rect, int depth_, DWORD fillColor_, bool visible_)
    : CWidget(rect, depth_, visible_, false), fillColor(fillColor_),
      outlineColor(COLORKEY_FROM_PIXEL)
{
}

CBoxWidget::~CBoxWidget() = default;

void CBoxWidget::Draw(CGapiSurface* target)
{
    if (!target)
        return;
    GDFILLRECTFX fx{static_cast<DWORD>(opacity)};
    target->FillRect(&bounds, fillColor, useOpacity ? GDFILLRECT_OPACITY : 0, &fx);
    if (outlineColor != COLORKEY_FROM_PIXEL)
        target->DrawRect(&bounds, outlineColor, 0);
}

void CBoxWidget::SetColorKey(DWORD) {}
void CBoxWidget::SetColorKeyFromPixel(int, int) {}
