#include "ui/ImageWidget.h"

#include "gd205/gd205.h"
#include "ui/Clip.h"

CImageWidget::CImageWidget(const RECT& rect, int depth_, CGapiSurface* surface_, bool visible_,
                           bool alphaMask_)
    : CWidget(rect, depth_, visible_, alphaMask_), surface(surface_)
{
    if (alphaMask)
    {
        LONG h = sourceRect.bottom - sourceRect.top;
        alphaSourceRect = RECT{sourceRect.left, sourceRect.bottom, sourceRect.right,
                               sourceRect.bottom + h};
    }
}

CImageWidget::~CImageWidget() = default;

CGapiSurface* CImageWidget::GetSurface() { return surface; }

void CImageWidget::SetSourceRect(const RECT& rect)
{
    sourceRect = rect;
    if (alphaMask)
    {
        LONG h = Abs(rect.bottom - rect.top);
        alphaSourceRect = RECT{rect.left, rect.bottom, rect.right, rect.bottom + h};
    }
    FitBoundsToSource();
}

void CImageWidget::Draw(CGapiSurface* target)
{
    ClippedDraw c;
    if (!surface || !ClipToTarget(bounds, target, c))
        return;
    BlitPicture(target, c, surface, sourceRect, surface, alphaSourceRect, KeyFor(surface));
}
