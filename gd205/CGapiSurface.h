// A 32-bit picture in memory, and everything that draws into it.
//
// Every drawing call clips to this surface (the target) and to its source;
// parts outside are simply not drawn. A null rectangle means the whole
// surface. Rectangles are (left, top, right, bottom), right and bottom
// exclusive.
#pragma once

#include <cstdint>
#include <memory>

#include "gd205/GapiTypes.h"

class CGapiBitmapFont;
class CGapiDisplay;
namespace gd205
{
class FrameRecorder;
}

class CGapiSurface
{
public:
    CGapiSurface();
    virtual ~CGapiSurface();
    CGapiSurface(const CGapiSurface&) = delete;
    CGapiSurface& operator=(const CGapiSurface&) = delete;

    // Loads a GIF or JPEG picture from the module's resources (flags 0,
    // type u"GIF" or u"JPEG"). The surface gets the picture's size. On failure
    // the surface is left empty (0 x 0) and a non-zero status is returned.
    HRESULT CreateSurface(DWORD flags, HINSTANCE instance, DWORD resourceId, LPCWSTR type);
    // An empty surface of the given size, black (flags 1). A zero side gives
    // an empty surface; a size above the library's limit fails.
    HRESULT CreateSurface(DWORD flags, DWORD width, DWORD height);
    // Decodes a GIF or JPEG picture from bytes in memory (the format is told
    // by its signature). Same failure rules as the resource overload.
    HRESULT CreateSurfaceFromMemory(const BYTE* data, DWORD size);

    // The back buffer keeps its drawing as a list until the flip (see
    // FrameRecorder.h); reading its pixels draws what is pending first.
    DWORD GetWidth() const { return static_cast<DWORD>(width_); }
    DWORD GetHeight() const { return static_cast<DWORD>(height_); }
    // The colour word at (x, y); 0 outside the surface.
    DWORD GetPixel(LONG x, LONG y) const;
    // Pixels of this colour are skipped by keyed blits from this surface.
    HRESULT SetColorKey(DWORD color);
    DWORD GetColorKey() const { return colorKey_; }
    bool HasColorKey() const { return hasColorKey_; }

    // Direct access for tools and tests: row y starts at GetBuffer() + y * GetPitch().
    DWORD* GetBuffer();
    const DWORD* GetBuffer() const;
    DWORD GetPitch() const { return static_cast<DWORD>(pitch_); }

    // Copies srcRect of src to (x, y). GDBLTFAST_KEYSRC skips the source's key
    // colour; GDBLTFAST_OPACITY blends with fx->opacity.
    HRESULT BltFast(LONG x, LONG y, CGapiSurface* src, const RECT* srcRect, DWORD flags,
                    const GDBLTFASTFX* fx);
    // Draws srcRect of src into dstRect: stretched, or scaled and rotated as
    // GapiTypes.h describes for the GDBLT_ flags.
    HRESULT Blt(const RECT* dstRect, CGapiSurface* src, const RECT* srcRect, DWORD flags,
                const GDBLTFX* fx);
    // Blends srcRect of src at (x, y) through the grey levels of alphaRect of
    // alpha (same size as srcRect; white opaque, black transparent).
    // GDALPHABLTFAST_OPACITY multiplies the mask with fx->opacity.
    HRESULT AlphaBltFast(LONG x, LONG y, CGapiSurface* src, const RECT* srcRect,
                         CGapiSurface* alpha, const RECT* alphaRect, DWORD flags,
                         const GDALPHABLTFASTFX* fx);
    // Fills rect with color; GDFILLRECT_OPACITY blends with fx->opacity.
    HRESULT FillRect(const RECT* rect, DWORD color, DWORD flags, const GDFILLRECTFX* fx);
    // A one-pixel outline just inside rect.
    HRESULT DrawRect(const RECT* rect, DWORD color, DWORD flags = 0);
    // A line from (x1, y1) to (x2, y2), both ends included.
    HRESULT DrawLine(LONG x1, LONG y1, LONG x2, LONG y2, DWORD color, DWORD flags = 0);
    // Draws text with font, its top at y and placed on x by GDDRAWTEXT_LEFT,
    // _CENTER or _RIGHT (none given: left). The font's key colour is
    // transparent. bltFlags may hold GDBLTFAST_OPACITY with bltFx->opacity.
    HRESULT DrawTextW(LONG x, LONG y, LPCWSTR text, CGapiBitmapFont* font, DWORD flags,
                      const GDTEXTFX* textFx = nullptr, DWORD bltFlags = 0,
                      const GDBLTFASTFX* bltFx = nullptr);

protected:
    // Forgets the pixels (the surface becomes 0 x 0 without a key). Every
    // CreateSurface starts with it; derived classes drop what they built on
    // the old pixels.
    virtual void Release();

private:
    friend class CGapiDisplay;
    friend class gd205::FrameRecorder;
    // Before the pixels or the key change: a frame still holding commands
    // that read this surface draws them first, and the version moves on.
    void Touch();
    // Before the pixels are read: a back buffer draws what is pending.
    void Settle() const;
    bool Recording() const;
    // Makes this surface draw into storage shared with another owner (the
    // display's back buffer).
    void Attach(std::shared_ptr<DWORD[]> storage, LONG width, LONG height);
    HRESULT Allocate(LONG width, LONG height);

    std::shared_ptr<DWORD[]> storage_;
    DWORD* pixels_ = nullptr;
    LONG width_ = 0;
    LONG height_ = 0;
    LONG pitch_ = 0;
    DWORD colorKey_ = 0;
    bool hasColorKey_ = false;
    uint64_t version_;
    uint64_t pendingFrame_ = 0; // the frame whose commands last read this surface
    std::shared_ptr<gd205::FrameRecorder> recorder_; // set on a back buffer
};
