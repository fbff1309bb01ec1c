/*
 * Shows part of a borrowed surface and works out where that part is visible. SetSourceRect picks
 * the part and keeps the mask rectangle directly below it, Draw clips the widget to the target and
 * blits what remains, and InkBounds scans the same pixels for the box that shows. All three rely
 * on the mask having the size of the picture and lying in the same surface.
 */
#include "ui/ImageWidget.h"

#include "gd205/gd205.h"
#include "ui/Clip.h"

#include <algorithm>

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

RECT CImageWidget::InkBounds()
{
    if (!surface || (!alphaMask && !useColorKey))
        return bounds;
    LONG w = Abs(sourceRect.right - sourceRect.left);
    LONG h = Abs(sourceRect.bottom - sourceRect.top);
    DWORD key = KeyFor(surface);
    // The box starts inside out, so the first pixel that shows sets all four sides.
    LONG left = w, top = h, right = 0, bottom = 0;
    for (LONG y = 0; y < h; ++y)
        for (LONG x = 0; x < w; ++x)
        {
            bool shows = alphaMask ? (surface->GetPixel(alphaSourceRect.left + x,
                                                        alphaSourceRect.top + y) &
                                      0xFFFFFF) != 0
                                   : surface->GetPixel(sourceRect.left + x, sourceRect.top + y) != key;
            if (!shows)
                continue;
            left = std::min(left, x);
            top = std::min(top, y);
            // Right and bottom are exclusive: a single pixel showing at (3, 5) gives left 3, top
            // 5, right 4, bottom 6.
            right = std::max(right, x + 1);
            bottom = std::max(bottom, y + 1);
        }
    // right is still 0 when no pixel shows.
    if (right <= left)
        return bounds;
    return RECT{bounds.left + left, bounds.top + top, bounds.left + right, bounds.top + bottom};
}

void CImageWidget::Draw(CGapiSurface* target)
{
    ClippedDraw c;
    if (!surface || !ClipToTarget(bounds, target, c))
        return;
    BlitPicture(target, c, surface, sourceRect, surface, alphaSourceRect, KeyFor(surface));
}
