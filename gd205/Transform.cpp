// CGapiSurface::Blt: stretching, scaling and rotation.

#include <algorithm>
#include <cmath>
#include <vector>

#include "gd205/CGapiSurface.h"
#include "gd205/FrameRecorder.h"
#include "gd205/Pixels.h"

using namespace gd205;

namespace
{

constexpr double kPi = 3.141592654;

struct Source
{
    const DWORD* pixels;
    LONG pitch;
    RECT area; // the usable part of the source, within its bounds
    bool keyed;
    DWORD key;
};

// Exact turn by 0, 90, 180 or 270 degrees (quarter = 0..3, clockwise) of the
// source area, its top-left corner placed at (ox, oy), cut to clip.
void QuarterTurn(DWORD* dst, LONG dstPitch, const RECT& clip, const Source& s, int quarter,
                 int64_t ox, int64_t oy)
{
    const LONG sw = s.area.right - s.area.left, sh = s.area.bottom - s.area.top;
    const LONG rw = (quarter & 1) ? sh : sw, rh = (quarter & 1) ? sw : sh;
    const int64_t x0 = std::max<int64_t>(clip.left, ox), x1 = std::min<int64_t>(clip.right, ox + rw);
    const int64_t y0 = std::max<int64_t>(clip.top, oy), y1 = std::min<int64_t>(clip.bottom, oy + rh);
    if (x0 >= x1 || y0 >= y1)
        return;
    const DWORD* base = s.pixels + static_cast<size_t>(s.area.top) * s.pitch + s.area.left;
    // Source address of (u, v) in the turned picture = start + u * du + v * dv.
    int64_t start = 0, du = 1, dv = s.pitch;
    switch (quarter)
    {
    case 0: start = 0; du = 1; dv = s.pitch; break;
    case 1: start = int64_t(sh - 1) * s.pitch; du = -s.pitch; dv = 1; break;
    case 2: start = int64_t(sh - 1) * s.pitch + sw - 1; du = -1; dv = -s.pitch; break;
    default: start = sw - 1; du = s.pitch; dv = -1; break;
    }
    for (int64_t y = y0; y < y1; ++y)
    {
        DWORD* d = dst + y * dstPitch;
        const DWORD* p = base + start + (x0 - ox) * du + (y - oy) * dv;
        for (int64_t x = x0; x < x1; ++x, p += du)
        {
            const DWORD v = *p;
            if (!s.keyed || v != s.key)
                d[x] = v;
        }
    }
}

// General case: every target pixel centre in clip is mapped back into the
// source (source point = sc + m * (target point - tc)). A pixel whose point
// falls outside the source area is left as it was; otherwise it is sampled
// bilinearly from the texels inside the area. Key-coloured texels carry no
// weight, and where they would carry more than half of it the pixel is left
// as it was, so keyed edges stay clean.
void Resample(DWORD* dst, LONG dstPitch, const RECT& clip, const Source& s, const double m[4],
              double tcx, double tcy, double scx, double scy)
{
    const double al = s.area.left, at = s.area.top, ar = s.area.right, ab = s.area.bottom;
    for (LONG y = clip.top; y < clip.bottom; ++y)
    {
        const double py = y + 0.5 - tcy;
        const double px0 = clip.left + 0.5 - tcx;
        double sx = scx + m[0] * px0 + m[1] * py;
        double sy = scy + m[2] * px0 + m[3] * py;
        DWORD* d = dst + static_cast<size_t>(y) * dstPitch;
        for (LONG x = clip.left; x < clip.right; ++x, sx += m[0], sy += m[2])
        {
            if (sx < al || sy < at || sx >= ar || sy >= ab)
                continue;
            // Texel centres lie at integer + 0.5.
            const double u = sx - 0.5, v = sy - 0.5;
            const double fu = std::floor(u), fv = std::floor(v);
            const LONG tx = static_cast<LONG>(fu), ty = static_cast<LONG>(fv);
            const uint32_t wx = static_cast<uint32_t>((u - fu) * 256.0 + 0.5);
            const uint32_t wy = static_cast<uint32_t>((v - fv) * 256.0 + 0.5);
            const uint32_t w[4] = {(256 - wx) * (256 - wy), wx * (256 - wy), (256 - wx) * wy, wx * wy};
            const LONG cx[4] = {tx, tx + 1, tx, tx + 1};
            const LONG cy[4] = {ty, ty, ty + 1, ty + 1};
            uint64_t r = 0, g = 0, b = 0, total = 0, inside = 0;
            for (int k = 0; k < 4; ++k)
            {
                if (w[k] == 0 || cx[k] < s.area.left || cx[k] >= s.area.right ||
                    cy[k] < s.area.top || cy[k] >= s.area.bottom)
                    continue;
                inside += w[k];
                const DWORD c = s.pixels[static_cast<size_t>(cy[k]) * s.pitch + cx[k]];
                if (s.keyed && c == s.key)
                    continue;
                total += w[k];
                r += uint64_t(w[k]) * ((c >> 16) & 0xFF);
                g += uint64_t(w[k]) * ((c >> 8) & 0xFF);
                b += uint64_t(w[k]) * (c & 0xFF);
            }
            if (total == 0 || total * 2 < inside)
                continue;
            const uint64_t h = total / 2;
            d[x] = static_cast<DWORD>(((r + h) / total) << 16 | ((g + h) / total) << 8 |
                                      ((b + h) / total));
        }
    }
}

} // namespace

HRESULT CGapiSurface::Blt(const RECT* dstRect, CGapiSurface* src, const RECT* srcRect, DWORD flags,
                          const GDBLTFX* fx)
{
    const bool transform = flags & (GDBLT_ROTATE | GDBLT_SCALE);
    if (!src || ((transform || (flags & GDBLT_CENTER)) && !fx))
        return GDERR_INVALIDPARAMS;
    if (!pixels_ || !src->pixels_)
        return GDERR_NOSURFACE;
    // Resampling depends on where a picture is cut, so a back buffer draws it at once.
    if (Recording())
        recorder_->DrawNow();
    src->Settle();
    Touch();

    const RECT dr = dstRect ? *dstRect : RECT{0, 0, width_, height_};
    const RECT sr = srcRect ? *srcRect : RECT{0, 0, src->width_, src->height_};
    const int64_t dw = int64_t(dr.right) - dr.left, dh = int64_t(dr.bottom) - dr.top;
    const int64_t sw = int64_t(sr.right) - sr.left, sh = int64_t(sr.bottom) - sr.top;
    if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0)
        return GD_OK;
    RECT clip;
    if (!ClipRect(&dr, width_, height_, clip))
        return GD_OK;
    RECT area;
    if (!ClipRect(&sr, src->width_, src->height_, area))
        return GD_OK;

    // A blit of a surface onto itself reads from a copy.
    std::vector<DWORD> copy;
    Source s{src->pixels_, src->pitch_, area, (flags & GDBLT_KEYSRC) && src->hasColorKey_,
             src->colorKey_};
    if (src->storage_ == storage_)
    {
        copy.assign(src->pixels_, src->pixels_ + static_cast<size_t>(src->pitch_) * src->height_);
        s.pixels = copy.data();
    }

    // Centre of the source rectangle and where it lands.
    const double scx = sr.left + sw / 2.0, scy = sr.top + sh / 2.0;
    double tcx = dr.left + dw / 2.0, tcy = dr.top + dh / 2.0;
    if (flags & GDBLT_CENTER)
    {
        // (size + 1) / 2 names the middle of an odd size: take off the half pixel.
        tcx = dr.left + double(fx->center.x) - ((dw & 1) ? 0.5 : 0.0);
        tcy = dr.top + double(fx->center.y) - ((dh & 1) ? 0.5 : 0.0);
    }

    if (!transform)
    {
        if (dw == sw && dh == sh && !(flags & GDBLT_CENTER))
        {
            QuarterTurn(pixels_, pitch_, clip, s, 0, int64_t(dr.left) + (area.left - sr.left),
                        int64_t(dr.top) + (area.top - sr.top));
            return GD_OK;
        }
        const double m[4] = {double(sw) / dw, 0.0, 0.0, double(sh) / dh};
        Resample(pixels_, pitch_, clip, s, m, tcx, tcy, scx, scy);
        return GD_OK;
    }

    const LONG scale = (flags & GDBLT_SCALE) ? fx->scale : 100;
    if (scale < 0)
        return GDERR_INVALIDPARAMS;
    if (scale == 0)
        return GD_OK;
    const LONG angle = (flags & GDBLT_ROTATE) ? ((fx->angle % 36000) + 36000) % 36000 : 0;

    if (scale == 100 && angle % 9000 == 0)
    {
        const int quarter = angle / 9000;
        const int64_t rw = (quarter & 1) ? sh : sw, rh = (quarter & 1) ? sw : sh;
        int64_t ox = static_cast<int64_t>(std::floor(tcx - rw / 2.0 + 0.5));
        int64_t oy = static_cast<int64_t>(std::floor(tcy - rh / 2.0 + 0.5));
        // A source rectangle reaching past its surface: the existing part keeps its place.
        const int64_t cl = area.left - sr.left, ct = area.top - sr.top;
        const int64_t cr = sr.right - area.right, cb = sr.bottom - area.bottom;
        switch (quarter)
        {
        case 0: ox += cl; oy += ct; break;
        case 1: ox += cb; oy += cl; break;
        case 2: ox += cr; oy += cb; break;
        default: ox += ct; oy += cr; break;
        }
        QuarterTurn(pixels_, pitch_, clip, s, quarter, ox, oy);
        return GD_OK;
    }

    // Target offset p maps to source offset R(-angle) * p / k.
    const double r = angle / 100.0 * kPi / 180.0, k = scale / 100.0;
    const double c = std::cos(r) / k, sn = std::sin(r) / k;
    const double m[4] = {c, sn, -sn, c};
    // Only the part of the target the turned picture can reach is visited.
    const double hw = sw * k / 2.0, hh = sh * k / 2.0;
    const double ex = std::fabs(std::cos(r)) * hw + std::fabs(std::sin(r)) * hh + 1.0;
    const double ey = std::fabs(std::sin(r)) * hw + std::fabs(std::cos(r)) * hh + 1.0;
    RECT reach = clip;
    reach.left = static_cast<LONG>(std::max<double>(clip.left, std::floor(tcx - ex)));
    reach.top = static_cast<LONG>(std::max<double>(clip.top, std::floor(tcy - ey)));
    reach.right = static_cast<LONG>(std::min<double>(clip.right, std::ceil(tcx + ex)));
    reach.bottom = static_cast<LONG>(std::min<double>(clip.bottom, std::ceil(tcy + ey)));
    if (reach.left >= reach.right || reach.top >= reach.bottom)
        return GD_OK;
    Resample(pixels_, pitch_, reach, s, m, tcx, tcy, scx, scy);
    return GD_OK;
}
