// Clipping of a widget's bounds against its drawing target and the blits of
// the clipped part, shared by the drawing classes of this folder.
#pragma once

#include "platform/wintypes.h"

class CGapiSurface;

// Sizes of rectangles are absolute differences of their edges.
inline LONG Abs(LONG v) { return v < 0 ? -v : v; }

struct ClippedDraw
{
    RECT clip; // the part of the bounds that lies on the target
    LONG dx;   // how far the clip starts right of the bounds' left edge
    LONG dy;   // how far the clip starts below the bounds' top edge
};

// False when nothing of the bounds lies on the target.
bool ClipToTarget(const RECT& bounds, CGapiSurface* target, ClippedDraw& out);

// Draws a widget's picture: the clipped part of source rectangle src of
// surface, at the clip's top-left corner, keyed and/or with opacity.
void BlitClipped(CGapiSurface* target, const ClippedDraw& c, CGapiSurface* surface,
                 const RECT& src, bool keyed, DWORD key, bool useOpacity, int opacity);
// The same through the mask that lies at alphaSrc of the same surface.
void AlphaBlitClipped(CGapiSurface* target, const ClippedDraw& c, CGapiSurface* surface,
                      const RECT& src, CGapiSurface* mask, const RECT& alphaSrc, bool useOpacity,
                      int opacity);
