/*
 * Splits clipped drawing into two steps: ClipToTarget finds the visible part of the bounds and its
 * offset from their top-left corner, and the blit functions add that offset to the source
 * rectangle. The blits do no clipping of their own, so they need a ClippedDraw from a call that
 * returned true.
 */
#include "ui/Clip.h"

#include "gd205/gd205.h"

#include <algorithm>

bool ClipToTarget(const RECT& bounds, CGapiSurface* target, ClippedDraw& out)
{
    if (!target)
        return false;
    RECT c;
    c.left = std::max<LONG>(bounds.left, 0);
    c.top = std::max<LONG>(bounds.top, 0);
    c.right = std::min<LONG>(bounds.right, static_cast<LONG>(target->GetWidth()));
    c.bottom = std::min<LONG>(bounds.bottom, static_cast<LONG>(target->GetHeight()));
    if (c.right - c.left < 1 || c.bottom - c.top < 1)
        return false;
    out.clip = c;
    // Bounds starting at -10 are clipped to 0, giving dx = 10: the blit then skips the first 10
    // source columns.
    out.dx = Abs(bounds.left - c.left);
    out.dy = Abs(bounds.top - c.top);
    return true;
}

void BlitClipped(CGapiSurface* target, const ClippedDraw& c, CGapiSurface* surface,
                 const RECT& src, bool keyed, DWORD key, bool useOpacity, int opacity)
{
    RECT s;
    s.left = src.left + c.dx;
    s.top = src.top + c.dy;
    s.right = s.left + (c.clip.right - c.clip.left);
    s.bottom = s.top + (c.clip.bottom - c.clip.top);
    DWORD flags = 0;
    if (keyed)
    {
        // The key is stored on the surface itself, so it has to be set before the blit.
        surface->SetColorKey(key);
        flags |= GDBLTFAST_KEYSRC;
    }
    if (useOpacity)
        flags |= GDBLTFAST_OPACITY;
    GDBLTFASTFX fx{static_cast<DWORD>(opacity)};
    target->BltFast(c.clip.left, c.clip.top, surface, &s, flags, &fx);
}

void AlphaBlitClipped(CGapiSurface* target, const ClippedDraw& c, CGapiSurface* surface,
                      const RECT& src, CGapiSurface* mask, const RECT& alphaSrc, bool useOpacity,
                      int opacity)
{
    LONG w = c.clip.right - c.clip.left;
    LONG h = c.clip.bottom - c.clip.top;
    RECT s{src.left + c.dx, src.top + c.dy, src.left + c.dx + w, src.top + c.dy + h};
    // s.left - src.left is dx again, so the mask is read at the same offset inside alphaSrc as the
    // picture inside src.
    RECT m{s.left - src.left + alphaSrc.left, alphaSrc.top + c.dy, 0, 0};
    m.right = m.left + w;
    m.bottom = m.top + h;
    GDALPHABLTFASTFX fx{static_cast<DWORD>(opacity)};
    target->AlphaBltFast(c.clip.left, c.clip.top, surface, &s, mask, &m,
                         useOpacity ? GDALPHABLTFAST_OPACITY : 0, &fx);
}
