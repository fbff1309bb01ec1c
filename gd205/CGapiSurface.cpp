/*
 * Holds a picture in shared pixel storage and draws blits, fills, lines and text into it. While a
 * recorder is recording, blits from other storage and fills are handed to it instead of being
 * drawn; code that needs the pixels themselves has the recorded drawing done first, through Settle
 * or DrawNow. Touch comes before a change to the pixels or the colour key, so that pending drawing
 * still sees the old state and the version moves on. Frames, level and upright lines, and text are
 * built from FillRect and BltFast, and so are recorded as well.
 */
#include "gd205/CGapiSurface.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "gd205/CGapiBitmapFont.h"
#include "gd205/Decode.h"
#include "gd205/FrameRecorder.h"
#include "gd205/Pixels.h"

using namespace gd205;

CGapiSurface::CGapiSurface() : version_(NextSurfaceVersion()) {}

CGapiSurface::~CGapiSurface()
{
    // Pending drawing that involves this surface must run while its pixels still exist.
    Touch();
}

// Call this before a change, not after it: if this surface is pending in the active recorder's
// current frame, that drawing is carried out here with the pixels and key as they were. Only then
// does the surface get a new version.
void CGapiSurface::Touch()
{
    FrameRecorder* active = FrameRecorder::Active();
    if (active && pendingFrame_ == active->Frame())
        active->DrawNow();
    version_ = NextSurfaceVersion();
    if (recorder_)
        recorder_->Forget();
}

void CGapiSurface::Settle() const
{
    if (recorder_)
        recorder_->DrawNow();
}

bool CGapiSurface::Recording() const
{
    return recorder_ && recorder_->Recording();
}

DWORD* CGapiSurface::GetBuffer()
{
    // The caller may write through this pointer, so the surface counts as changed at once; later
    // writes through it are not noticed here. The const overload settles only and keeps the
    // version.
    Settle();
    Touch();
    return pixels_;
}

const DWORD* CGapiSurface::GetBuffer() const
{
    Settle();
    return pixels_;
}

void CGapiSurface::Release()
{
    // Must come first: it needs the recorder and the pixels that the next lines let go.
    Touch();
    recorder_.reset();
    storage_.reset();
    pixels_ = nullptr;
    width_ = height_ = pitch_ = 0;
    colorKey_ = 0;
    hasColorKey_ = false;
}

void CGapiSurface::Attach(std::shared_ptr<DWORD[]> storage, LONG width, LONG height)
{
    // Release is virtual, so a font also drops its glyph cells here. It clears the recorder too,
    // which is why CGapiDisplay::GetBackBuffer sets recorder_ after Attach. The storage is held by
    // the parameter meanwhile, so attaching the same pixels again does not free them.
    Release();
    storage_ = std::move(storage);
    pixels_ = storage_.get();
    width_ = width;
    height_ = height;
    // The pitch counts pixels, not bytes.
    pitch_ = width;
}

HRESULT CGapiSurface::Allocate(LONG width, LONG height)
{
    auto pixels = AllocatePixels(width, height);
    if (!pixels)
        return GDERR_OUTOFMEMORY;
    Attach(std::move(pixels), width, height);
    return GD_OK;
}

HRESULT CGapiSurface::CreateSurface(DWORD flags, DWORD width, DWORD height)
{
    // Releasing first means that a refused or failed creation leaves an empty surface, not the old
    // picture.
    Release();
    if (flags != GDSURFACE_EMPTY)
        return GDERR_INVALIDPARAMS;
    if (width == 0 || height == 0)
        return GD_OK; // an empty surface: nothing is drawn into or from it
    if (!SizeAllowed(width, height))
        return GDERR_INVALIDPARAMS;
    return Allocate(static_cast<LONG>(width), static_cast<LONG>(height));
}

HRESULT CGapiSurface::CreateSurfaceFromMemory(const BYTE* data, DWORD size)
{
    Release();
    Picture picture;
    const HRESULT hr = DecodePicture(data, size, picture);
    if (hr != GD_OK)
        return hr;
    Attach(std::move(picture.pixels), picture.width, picture.height);
    return GD_OK;
}

DWORD CGapiSurface::GetPixel(LONG x, LONG y) const
{
    // An empty surface has width and height 0, so it also returns here, before pixels_ is used.
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return 0;
    Settle();
    return pixels_[static_cast<size_t>(y) * pitch_ + x];
}

HRESULT CGapiSurface::SetColorKey(DWORD color)
{
    if (hasColorKey_ && colorKey_ == color)
        return GD_OK; // set again on every draw: no change, no new version
    Touch();
    colorKey_ = color;
    hasColorKey_ = true;
    return GD_OK;
}

namespace
{

DWORD ClampOpacity(DWORD opacity)
{
    return std::min<DWORD>(opacity, 255);
}

// A private copy of a source region, for blits from a surface onto itself.
struct SourceView
{
    const DWORD* pixels;
    LONG pitch;
    std::vector<DWORD> copy;

    SourceView(const DWORD* base, LONG basePitch, LONG sx, LONG sy, LONG w, LONG h, bool detach)
    {
        // Without detach the view points straight into the surface and keeps its pitch. With
        // detach the region is copied into packed rows, so the pitch becomes w; otherwise an
        // overlapping blit could overwrite source rows before reading them.
        const DWORD* at = base + static_cast<size_t>(sy) * basePitch + sx;
        if (!detach)
        {
            pixels = at;
            pitch = basePitch;
            return;
        }
        copy.resize(static_cast<size_t>(w) * h);
        for (LONG y = 0; y < h; ++y)
            std::copy(at + static_cast<size_t>(y) * basePitch,
                      at + static_cast<size_t>(y) * basePitch + w, copy.data() + static_cast<size_t>(y) * w);
        pixels = copy.data();
        pitch = w;
    }
    const DWORD* Row(LONG y) const { return pixels + static_cast<size_t>(y) * pitch; }
};

} // namespace

HRESULT CGapiSurface::BltFast(LONG x, LONG y, CGapiSurface* src, const RECT* srcRect, DWORD flags,
                              const GDBLTFASTFX* fx)
{
    if (!src || ((flags & GDBLTFAST_OPACITY) && !fx))
        return GDERR_INVALIDPARAMS;
    if (!pixels_ || !src->pixels_)
        return GDERR_NOSURFACE;
    if (Recording())
    {
        // Storage is compared, not the surface pointers, because two surface objects can be
        // attached to the same back buffer.
        if (src->storage_ != storage_)
        {
            recorder_->AddBltFast(x, y, src, srcRect, flags, fx);
            return GD_OK;
        }
        recorder_->DrawNow(); // a copy within the back buffer needs its pixels
    }
    // The source may itself be a back buffer with recorded drawing still to be done.
    src->Settle();
    BlitArea a;
    if (!ClipBlit(x, y, srcRect, src->width_, src->height_, width_, height_, a))
        return GD_OK;
    // The flag alone does nothing: a source without a colour key is copied whole.
    const bool keyed = (flags & GDBLTFAST_KEYSRC) && src->hasColorKey_;
    const DWORD opacity = (flags & GDBLTFAST_OPACITY) ? ClampOpacity(fx->opacity) : 255;
    if (opacity == 0)
        return GD_OK;
    // Left until after the clipping and opacity tests, so a blit that draws nothing keeps the
    // version.
    Touch();
    const SourceView s(src->pixels_, src->pitch_, a.sx, a.sy, a.w, a.h,
                       src->storage_ == storage_);
    const DWORD key = src->colorKey_;
    DWORD* d = pixels_ + static_cast<size_t>(a.dy) * pitch_ + a.dx;
    const size_t sp = static_cast<size_t>(s.pitch);
    if (opacity == 255)
    {
        if (keyed)
            KeyRect(d, pitch_, s.Row(0), sp, a.w, a.h, key);
        else
            CopyRect(d, pitch_, s.Row(0), sp, a.w, a.h);
    }
    else if (keyed)
        KeyBlendRect(d, pitch_, s.Row(0), sp, a.w, a.h, key, opacity);
    else
        BlendRect(d, pitch_, s.Row(0), sp, a.w, a.h, opacity);
    return GD_OK;
}

HRESULT CGapiSurface::AlphaBltFast(LONG x, LONG y, CGapiSurface* src, const RECT* srcRect,
                                   CGapiSurface* alpha, const RECT* alphaRect, DWORD flags,
                                   const GDALPHABLTFASTFX* fx)
{
    if (!src || !alpha || ((flags & GDALPHABLTFAST_OPACITY) && !fx))
        return GDERR_INVALIDPARAMS;
    if (!pixels_ || !src->pixels_ || !alpha->pixels_)
        return GDERR_NOSURFACE;
    if (Recording())
    {
        if (src->storage_ != storage_ && alpha->storage_ != storage_)
        {
            recorder_->AddAlphaBltFast(x, y, src, srcRect, alpha, alphaRect, flags, fx);
            return GD_OK;
        }
        recorder_->DrawNow();
    }
    src->Settle();
    alpha->Settle();
    RECT sr = srcRect ? *srcRect : RECT{0, 0, src->width_, src->height_};
    RECT mr = alphaRect ? *alphaRect : RECT{0, 0, alpha->width_, alpha->height_};
    // The mask rectangle rides along with the source rectangle: first cut the
    // source to what the mask can cover, then both to their surfaces.
    const int64_t ox = int64_t(mr.left) - sr.left, oy = int64_t(mr.top) - sr.top;
    int64_t l = std::max<int64_t>({sr.left, 0, -ox});
    int64_t t = std::max<int64_t>({sr.top, 0, -oy});
    int64_t r = std::min<int64_t>({sr.right, src->width_, sr.left + (int64_t(mr.right) - mr.left),
                                   alpha->width_ - ox});
    int64_t b = std::min<int64_t>({sr.bottom, src->height_, sr.top + (int64_t(mr.bottom) - mr.top),
                                   alpha->height_ - oy});
    if (r <= l || b <= t)
        return GD_OK;
    // What was cut off the left or top moves the destination by as much: x = 5 with a source left
    // of -3 starts at l = 0 and px = 8. The sums are made in 64 bits, and positions too large for
    // a LONG are off the surface anyway.
    const int64_t px = int64_t(x) + (l - sr.left), py = int64_t(y) + (t - sr.top);
    if (px > 0x7FFFFFFF || py > 0x7FFFFFFF || px < -0x7FFFFFFF || py < -0x7FFFFFFF)
        return GD_OK;
    const RECT cut{static_cast<LONG>(l), static_cast<LONG>(t), static_cast<LONG>(r),
                   static_cast<LONG>(b)};
    BlitArea a;
    if (!ClipBlit(static_cast<LONG>(px), static_cast<LONG>(py), &cut, src->width_, src->height_,
                  width_, height_, a))
        return GD_OK;
    const DWORD opacity = (flags & GDALPHABLTFAST_OPACITY) ? ClampOpacity(fx->opacity) : 255;
    if (opacity == 0)
        return GD_OK;
    Touch();
    const SourceView s(src->pixels_, src->pitch_, a.sx, a.sy, a.w, a.h,
                       src->storage_ == storage_);
    // ClipBlit may have moved a.sx and a.sy further, so the mask start is worked out from them
    // again.
    const SourceView m(alpha->pixels_, alpha->pitch_, static_cast<LONG>(a.sx + ox),
                       static_cast<LONG>(a.sy + oy), a.w, a.h, alpha->storage_ == storage_);
    MaskRect(pixels_ + static_cast<size_t>(a.dy) * pitch_ + a.dx, pitch_, s.Row(0),
             static_cast<size_t>(s.pitch), m.Row(0), static_cast<size_t>(m.pitch), a.w, a.h, opacity);
    return GD_OK;
}

HRESULT CGapiSurface::FillRect(const RECT* rect, DWORD color, DWORD flags, const GDFILLRECTFX* fx)
{
    if ((flags & GDFILLRECT_OPACITY) && !fx)
        return GDERR_INVALIDPARAMS;
    // Filling an empty surface counts as done, while BltFast reports GDERR_NOSURFACE for one.
    if (!pixels_)
        return width_ == 0 && height_ == 0 ? GD_OK : GDERR_NOSURFACE;
    RECT r;
    if (!ClipRect(rect, width_, height_, r))
        return GD_OK;
    if (Recording())
    {
        // The rectangle is recorded already clipped, unlike the blits, which are handed over as
        // they came.
        recorder_->AddFillRect(r, color, flags, fx);
        return GD_OK;
    }
    color &= 0x00FFFFFFu;
    const DWORD opacity = (flags & GDFILLRECT_OPACITY) ? ClampOpacity(fx->opacity) : 255;
    if (opacity == 0)
        return GD_OK;
    Touch();
    DWORD* d = pixels_ + static_cast<size_t>(r.top) * pitch_ + r.left;
    const int w = r.right - r.left, h = r.bottom - r.top;
    // The namespace is needed: a plain FillRect would find the member function.
    if (opacity == 255)
        gd205::FillRect(d, pitch_, w, h, color);
    else
        FillBlendRect(d, pitch_, w, h, color, opacity);
    return GD_OK;
}

HRESULT CGapiSurface::DrawRect(const RECT* rect, DWORD color, DWORD flags)
{
    if (!pixels_)
        return GD_OK;
    const RECT whole{0, 0, width_, height_};
    RECT r = rect ? *rect : whole;
    if (r.right <= r.left || r.bottom <= r.top)
        return GD_OK;
    // Edges beyond the surface are invisible wherever they lie: bring them to
    // just outside it, so the arithmetic below stays small.
    r.left = std::max<LONG>(r.left, -1);
    r.top = std::max<LONG>(r.top, -1);
    // The extra 1 keeps a hidden edge hidden. On a surface 240 wide, a right of 500 becomes 241,
    // so its strip is column 240 and is clipped away; cutting to 240 would draw a false edge in
    // column 239.
    r.right = std::min<LONG>(r.right, width_ + 1);
    r.bottom = std::min<LONG>(r.bottom, height_ + 1);
    if (r.right <= r.left || r.bottom <= r.top)
        return GD_OK;
    // Four filled strips one pixel wide; FillRect clips each.
    const RECT top{r.left, r.top, r.right, r.top + 1};
    const RECT bottom{r.left, r.bottom - 1, r.right, r.bottom};
    // The side strips leave out the corner rows: in a frame 5 rows high, top and bottom take rows
    // 0 and 4 and the sides rows 1 to 3. The tests below drop strips that would be empty or repeat
    // another one, as in a frame one pixel high or wide.
    const RECT left{r.left, r.top + 1, r.left + 1, r.bottom - 1};
    const RECT right{r.right - 1, r.top + 1, r.right, r.bottom - 1};
    FillRect(&top, color, 0, nullptr);
    if (r.bottom - r.top > 1)
        FillRect(&bottom, color, 0, nullptr);
    if (r.bottom - r.top > 2)
    {
        FillRect(&left, color, 0, nullptr);
        if (r.right - r.left > 1)
            FillRect(&right, color, 0, nullptr);
    }
    return GD_OK;
}

HRESULT CGapiSurface::DrawLine(LONG x1, LONG y1, LONG x2, LONG y2, DWORD color, DWORD flags)
{
    if (!pixels_)
        return GD_OK;
    color &= 0x00FFFFFFu;
    if (y1 == y2 || x1 == x2)
    {
        // A straight run is a one-pixel rectangle; cut to just outside the
        // surface first so the exclusive edges cannot overflow.
        auto cut = [](LONG v, LONG size) { return std::clamp<LONG>(v, -1, size); };
        // On a surface 240 wide, a level line from -20 to 300 becomes -1 to 241, which FillRect
        // clips to the full row. A line lying wholly outside ends up in the row or column just
        // beyond the edge and stays invisible.
        const RECT r{cut(std::min(x1, x2), width_), cut(std::min(y1, y2), height_),
                     cut(std::max(x1, x2), width_) + 1, cut(std::max(y1, y2), height_) + 1};
        return FillRect(&r, color, 0, nullptr);
    }
    // Bresenham. Lines are rare and short here, so each point is tested
    // against the edges rather than the line being cut beforehand. A back
    // buffer draws them at once.
    if (Recording())
        recorder_->DrawNow();
    // The recorded drawing is in the buffer by now, so the line lies on top of it.
    Touch();
    int64_t x = x1, y = y1;
    // dy is kept negative, so err balances the two directions. From (0,0) to (4,2), dx = 4, dy =
    // -2 and err starts at 2; the points are (0,0), (1,1), (2,1), (3,2) and (4,2).
    const int64_t dx = std::llabs(int64_t(x2) - x1), dy = -std::llabs(int64_t(y2) - y1);
    const int64_t sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
    int64_t err = dx + dy;
    for (;;)
    {
        if (x >= 0 && y >= 0 && x < width_ && y < height_)
            pixels_[static_cast<size_t>(y) * pitch_ + x] = color;
        if (x == x2 && y == y2)
            break;
        // Both tests use this one value, taken before err changes, so a single pass can step in x
        // and y together.
        const int64_t e2 = 2 * err;
        if (e2 >= dy)
        {
            err += dy;
            x += sx;
        }
        if (e2 <= dx)
        {
            err += dx;
            y += sy;
        }
        // Once the line has left the surface for good, stop early.
        if ((sx > 0 && x >= width_) || (sx < 0 && x < 0) || (sy > 0 && y >= height_) ||
            (sy < 0 && y < 0))
            break;
    }
    return GD_OK;
}

HRESULT CGapiSurface::DrawTextW(LONG x, LONG y, LPCWSTR text, CGapiBitmapFont* font, DWORD flags,
                                const GDTEXTFX* textFx, DWORD bltFlags, const GDBLTFASTFX* bltFx)
{
    if (!font || !text || ((bltFlags & GDBLTFAST_OPACITY) && !bltFx))
        return GDERR_INVALIDPARAMS;
    if (!font->IsFontCreated())
        return GDERR_BADFONT;
    if (!pixels_)
        return GD_OK;
    // Centring halves the width in whole pixels: x = 120 with text 51 wide starts at 95. If both
    // flags are set, centring wins.
    int64_t pen = x;
    if (flags & GDDRAWTEXT_CENTER)
        pen -= font->GetStringWidth(text) / 2;
    else if (flags & GDDRAWTEXT_RIGHT)
        pen -= font->GetStringWidth(text);
    // Glyphs are drawn with the font's colour key whatever the caller passes; of the caller's blit
    // flags only opacity is used.
    const DWORD blt = GDBLTFAST_KEYSRC | (bltFlags & GDBLTFAST_OPACITY);
    for (const WCHAR* c = text; *c; ++c)
    {
        // The pen does not move back, so nothing after this point can show. Glyphs wholly left of
        // the surface are not drawn but still advance the pen.
        if (pen >= width_)
            break;
        const RECT glyph = font->GetGlyphRect(*c);
        const LONG w = glyph.right - glyph.left;
        if (pen + w > 0)
            BltFast(static_cast<LONG>(pen), y, font, &glyph, blt, bltFx);
        pen += w;
    }
    return GD_OK;
}
