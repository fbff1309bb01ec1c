#include "ui/ImageWidget.h"

#include "gd205/gd205.h"
#include "ui/Clip.h"

static LONG Abs(LONG v) { return v < 0 ? -v : v; }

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
    LONG w = Abs(rect.right - rect.left);
    LONG h = Abs(rect.bottom - rect.top);
    bounds.right = bounds.left + w;
    bounds.bottom = bounds.top + h;
    if (alphaMask)
        alphaSourceRect = RECT{rect.left, rect.bottom, rect.right, rect.bottom + h};
    SetPosition(anchor.left, anchor.top, hAlign, vAlign);
}

void CImageWidget::SetFrame(int n)
{
    LONG w = sourceRect.right - sourceRect.left;
    SetSourceRect(RECT{n * w, sourceRect.top, n * w + w, sourceRect.bottom});
}

void CImageWidget::Draw(CGapiSurface* target)
{
    ClippedDraw c;
    if (!surface || !ClipToTarget(bounds, target, c))
        return;
    if (alphaMask)
    {
        AlphaBlitClipped(target, c, surface, sourceRect, surface, alphaSourceRect, useOpacity,
                         opacity);
        return;
    }
    DWORD key = 0;
    if (useColorKey)
        key = keyColor == COLORKEY_FROM_PIXEL ? surface->GetPixel(keyX, keyY) : keyColor;
    BlitClipped(target, c, surface, sourceRect, useColorKey, key, useOpacity, opacity);
}
