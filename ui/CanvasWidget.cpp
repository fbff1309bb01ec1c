/*
 * Keeps one surface per widget and blits its source rectangle to the target through the shared
 * clipping helpers. The surface object is made once and later sizes are created inside it, so the
 * pointer from GetSurface stays the same across Resize.
 */
#include "ui/CanvasWidget.h"

#include "gd205/gd205.h"
#include "ui/Clip.h"

CCanvasWidget::CCanvasWidget(const RECT& rect, int depth_, bool visible_)
    : CWidget(rect, depth_, visible_, false), surface(nullptr)
{
    RecreateSurface(rect.right - rect.left, rect.bottom - rect.top);
}

CCanvasWidget::~CCanvasWidget() { delete surface; }

CGapiSurface* CCanvasWidget::GetSurface() { return surface; }

bool CCanvasWidget::RecreateSurface(int width, int height)
{
    if (!surface)
        surface = new CGapiSurface();
    // A side of 0 or less leaves an empty (0 x 0) canvas that draws nothing.
    if (width < 0)
        width = 0;
    if (height < 0)
        height = 0;
    return surface->CreateSurface(GDSURFACE_EMPTY, static_cast<DWORD>(width),
                                  static_cast<DWORD>(height)) == GD_OK;
}

void CCanvasWidget::SetSourceRect(const RECT& rect)
{
    RECT r = rect;
    LONG sw = static_cast<LONG>(surface->GetWidth());
    LONG sh = static_cast<LONG>(surface->GetHeight());
    // Only the right and bottom edges are cut: columns 0 to 50 of a canvas 40 wide become 0 to 40.
    if (r.right > sw)
        r.right = sw;
    if (r.bottom > sh)
        r.bottom = sh;
    sourceRect = r;
    FitBoundsToSource();
}

void CCanvasWidget::Draw(CGapiSurface* target)
{
    ClippedDraw c;
    if (!ClipToTarget(bounds, target, c))
        return;
    // A canvas has no mask.
    BlitPicture(target, c, surface, sourceRect, nullptr, sourceRect, KeyFor(surface));
}

void CCanvasWidget::Resize(int width, int height)
{
    // The surface must have its new size first, because SetSourceRect cuts against the current
    // one.
    RecreateSurface(width, height);
    SetSourceRect(RECT{0, 0, width, height});
}
