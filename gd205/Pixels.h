// Row kernels and rectangle clipping shared by the drawing calls.
// Internal to the library.
#pragma once

#include <cstddef>
#include <algorithm>
#include <cstdint>

#include "platform/wintypes.h"

namespace gd205
{

// round(x / 255) for 0 <= x <= 65280 + 127, without a division.
inline uint32_t Div255(uint32_t x)
{
    x += 128;
    return (x + (x >> 8)) >> 8;
}

// s * a + d * (255 - a), rounded to 8 bits per channel; a in 0..255.
inline uint32_t Blend(uint32_t s, uint32_t d, uint32_t a)
{
    const uint32_t na = 255 - a;
    // Red and blue share one multiply in two 16-bit lanes, green takes another.
    uint32_t rb = (s & 0xFF00FFu) * a + (d & 0xFF00FFu) * na + 0x800080u;
    rb = ((rb + ((rb >> 8) & 0xFF00FFu)) >> 8) & 0xFF00FFu;
    uint32_t g = ((s >> 8) & 0xFFu) * a + ((d >> 8) & 0xFFu) * na + 0x80u;
    g = ((g + (g >> 8)) >> 8) & 0xFFu;
    return rb | (g << 8);
}

// Grey level of a mask pixel.
inline uint32_t Grey(uint32_t m)
{
    return (((m >> 16) & 0xFFu) + 2 * ((m >> 8) & 0xFFu) + (m & 0xFFu) + 2) >> 2;
}

// Rectangle kernels: w x h pixels, rows dp / sp / mp pixels apart. Source
// and target never overlap: blits of a surface onto itself read from a copy.
void CopyRect(uint32_t* d, size_t dp, const uint32_t* s, size_t sp, int w, int h);
void KeyRect(uint32_t* d, size_t dp, const uint32_t* s, size_t sp, int w, int h, uint32_t key);
void BlendRect(uint32_t* d, size_t dp, const uint32_t* s, size_t sp, int w, int h, uint32_t a);
void KeyBlendRect(uint32_t* d, size_t dp, const uint32_t* s, size_t sp, int w, int h, uint32_t key,
                  uint32_t a);
// Blends through a mask; opacity 255 means the mask alone.
void MaskRect(uint32_t* d, size_t dp, const uint32_t* s, size_t sp, const uint32_t* m, size_t mp,
              int w, int h, uint32_t opacity);
void FillRect(uint32_t* d, size_t dp, int w, int h, uint32_t color);
void FillBlendRect(uint32_t* d, size_t dp, int w, int h, uint32_t color, uint32_t a);

// A blit after clipping: w x h pixels from (sx, sy) of the source to (dx, dy)
// of the target.
struct BlitArea
{
    LONG dx, dy, sx, sy, w, h;
};

// Clips srcRect (null = whole source) against the source's bounds, then the
// placement at (x, y) against the target's bounds. False when nothing is left.
// Inline: it runs once per blit, and most blits are small.
inline bool ClipBlit(LONG x, LONG y, const RECT* srcRect, LONG srcW, LONG srcH, LONG dstW, LONG dstH,
              BlitArea& out)
{
    // 64-bit arithmetic: positions and rectangles may be anything a caller passes.
    int64_t sl = 0, st = 0, sr = srcW, sb = srcH;
    if (srcRect)
    {
        sl = srcRect->left;
        st = srcRect->top;
        sr = srcRect->right;
        sb = srcRect->bottom;
    }
    int64_t dx = x, dy = y;
    // Parts of the source rectangle outside the source do not exist; the rest
    // keeps its place.
    if (sl < 0)
    {
        dx -= sl;
        sl = 0;
    }
    if (st < 0)
    {
        dy -= st;
        st = 0;
    }
    sr = std::min<int64_t>(sr, srcW);
    sb = std::min<int64_t>(sb, srcH);
    // Then the target's edges.
    if (dx < 0)
    {
        sl -= dx;
        dx = 0;
    }
    if (dy < 0)
    {
        st -= dy;
        dy = 0;
    }
    sr = std::min<int64_t>(sr, sl + (dstW - dx));
    sb = std::min<int64_t>(sb, st + (dstH - dy));
    if (sr <= sl || sb <= st)
        return false;
    out = BlitArea{static_cast<LONG>(dx), static_cast<LONG>(dy), static_cast<LONG>(sl),
                   static_cast<LONG>(st), static_cast<LONG>(sr - sl), static_cast<LONG>(sb - st)};
    return true;
}

// Intersects a rectangle (null = whole) with (0, 0, w, h). False when empty.
bool ClipRect(const RECT* rect, LONG w, LONG h, RECT& out);

} // namespace gd205
