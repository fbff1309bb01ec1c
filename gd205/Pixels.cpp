#include "gd205/Pixels.h"

#include <algorithm>
#include <cstring>

namespace gd205
{

void CopyRow(uint32_t* d, const uint32_t* s, int n)
{
    std::memmove(d, s, static_cast<size_t>(n) * sizeof(uint32_t));
}

void KeyRow(uint32_t* __restrict d, const uint32_t* __restrict s, int n, uint32_t key)
{
    // Branch-free select: the compiler turns this into vector compares and blends.
    for (int i = 0; i < n; ++i)
    {
        const uint32_t v = s[i];
        d[i] = v == key ? d[i] : v;
    }
}

void BlendRow(uint32_t* __restrict d, const uint32_t* __restrict s, int n, uint32_t a)
{
    for (int i = 0; i < n; ++i)
        d[i] = Blend(s[i], d[i], a);
}

void KeyBlendRow(uint32_t* __restrict d, const uint32_t* __restrict s, int n, uint32_t key,
                 uint32_t a)
{
    for (int i = 0; i < n; ++i)
    {
        const uint32_t v = s[i];
        const uint32_t b = Blend(v, d[i], a);
        d[i] = v == key ? d[i] : b;
    }
}

void MaskRow(uint32_t* __restrict d, const uint32_t* __restrict s, const uint32_t* __restrict m,
             int n, uint32_t opacity)
{
    if (opacity >= 255)
    {
        for (int i = 0; i < n; ++i)
        {
            const uint32_t a = Grey(m[i]);
            if (a == 0)
                continue;
            d[i] = a == 255 ? s[i] : Blend(s[i], d[i], a);
        }
        return;
    }
    for (int i = 0; i < n; ++i)
    {
        const uint32_t a = Div255(Grey(m[i]) * opacity);
        if (a != 0)
            d[i] = Blend(s[i], d[i], a);
    }
}

void FillRow(uint32_t* d, int n, uint32_t color)
{
    std::fill(d, d + n, color);
}

void FillBlendRow(uint32_t* d, int n, uint32_t color, uint32_t a)
{
    // The colour's share is the same for every pixel of the row.
    const uint32_t na = 255 - a;
    const uint32_t rb0 = (color & 0xFF00FFu) * a + 0x800080u;
    const uint32_t g0 = ((color >> 8) & 0xFFu) * a + 0x80u;
    for (int i = 0; i < n; ++i)
    {
        const uint32_t v = d[i];
        uint32_t rb = rb0 + (v & 0xFF00FFu) * na;
        rb = ((rb + ((rb >> 8) & 0xFF00FFu)) >> 8) & 0xFF00FFu;
        uint32_t g = g0 + ((v >> 8) & 0xFFu) * na;
        g = ((g + (g >> 8)) >> 8) & 0xFFu;
        d[i] = rb | (g << 8);
    }
}

bool ClipRect(const RECT* rect, LONG w, LONG h, RECT& out)
{
    if (!rect)
    {
        out = RECT{0, 0, w, h};
        return w > 0 && h > 0;
    }
    out.left = std::max<LONG>(rect->left, 0);
    out.top = std::max<LONG>(rect->top, 0);
    out.right = std::min<LONG>(rect->right, w);
    out.bottom = std::min<LONG>(rect->bottom, h);
    return out.left < out.right && out.top < out.bottom;
}

bool ClipBlit(LONG x, LONG y, const RECT* srcRect, LONG srcW, LONG srcH, LONG dstW, LONG dstH,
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

} // namespace gd205
