// Status codes, flags and effect records of the graphics library.
//
// Colour words are 0x00RRGGBB and are the pixel values of every surface:
// reading a pixel gives its colour word and colour keys compare exactly.
// Opacity runs from 0 (invisible) to 255 (opaque).
#pragma once

#include "platform/wintypes.h"

// ---- status codes ---------------------------------------------------------
// 0 is success; a negative code is a failure; positive codes are notices.

constexpr HRESULT GD_OK = 0;
// The frame was already due when WaitForNextFrame was called (no wait took place).
constexpr HRESULT GD_FRAMEALREADYDUE = static_cast<HRESULT>(0x486600F0u);
// Video surfaces were lost (SurfacesAreLost), or the back buffer must be fetched
// again with GetBackBuffer (Flip).
constexpr HRESULT GDERR_SURFACESLOST = static_cast<HRESULT>(0xC8660150u);
// The device has no suitable display. Never produced on the desktop.
constexpr HRESULT GDERR_INCOMPATIBLEDISPLAY = static_cast<HRESULT>(0xC8660110u);
// The system's game-display library is missing. Never produced on the desktop.
constexpr HRESULT GDERR_NODISPLAYLIBRARY = static_cast<HRESULT>(0xC8660120u);

constexpr HRESULT GDERR_INVALIDPARAMS = static_cast<HRESULT>(0xC8660201u);
constexpr HRESULT GDERR_OUTOFMEMORY = static_cast<HRESULT>(0xC8660202u);
constexpr HRESULT GDERR_RESOURCENOTFOUND = static_cast<HRESULT>(0xC8660203u);
constexpr HRESULT GDERR_BADIMAGE = static_cast<HRESULT>(0xC8660204u);     // not a picture we can decode
constexpr HRESULT GDERR_IMAGETOOLARGE = static_cast<HRESULT>(0xC8660205u); // above the size limit below
constexpr HRESULT GDERR_NOTOPEN = static_cast<HRESULT>(0xC8660206u);      // display or input not open
constexpr HRESULT GDERR_ALREADYOPEN = static_cast<HRESULT>(0xC8660207u);
constexpr HRESULT GDERR_NOSURFACE = static_cast<HRESULT>(0xC8660208u);    // null or never created surface
constexpr HRESULT GDERR_BADFONT = static_cast<HRESULT>(0xC8660209u);      // strip does not hold the glyphs
constexpr HRESULT GDERR_WRITEFAILED = static_cast<HRESULT>(0xC866020Au);  // PNG output could not be written
constexpr HRESULT GDERR_PRESENTFAILED = static_cast<HRESULT>(0xC866020Bu); // the window took no frame

// Largest surface the library creates or decodes: each side at most
// GD_MAX_SURFACE_SIDE pixels and at most GD_MAX_SURFACE_PIXELS pixels in all.
// A side may be long: the large font's strip with every language's letters is
// nearly 10,000 pixels wide.
constexpr DWORD GD_MAX_SURFACE_SIDE = 16384;
constexpr DWORD GD_MAX_SURFACE_PIXELS = 16u * 1024u * 1024u;

// ---- CGapiSurface::CreateSurface -------------------------------------------
constexpr DWORD GDSURFACE_FROMRESOURCE = 0x0; // overload with instance, id and type
constexpr DWORD GDSURFACE_EMPTY = 0x1;        // overload with width and height: black

// ---- CGapiSurface::BltFast --------------------------------------------------
constexpr DWORD GDBLTFAST_KEYSRC = 0x1;  // skip source pixels of the source's colour key
constexpr DWORD GDBLTFAST_OPACITY = 0x4; // blend with GDBLTFASTFX::opacity

struct GDBLTFASTFX
{
    DWORD opacity; // 0..255
};

// ---- CGapiSurface::Blt ------------------------------------------------------
// Without GDBLT_ROTATE and GDBLT_SCALE the source rectangle is stretched onto
// the destination rectangle. With either, the source is scaled by
// GDBLTFX::scale percent and turned by GDBLTFX::angle hundredths of a degree
// (positive = clockwise on screen) about its centre, and that centre lands on
// the centre of the destination rectangle, or with GDBLT_CENTER on
// GDBLTFX::center (relative to the destination rectangle's top-left corner,
// counted like (size + 1) / 2, so ((w + 1) / 2, (h + 1) / 2) is the middle of
// a w x h rectangle). Destination pixels the picture does not cover are left
// as they were. Multiples of 90 degrees at 100 % are exact pixel copies;
// everything else is sampled smoothly.
constexpr DWORD GDBLT_KEYSRC = 0x1;
constexpr DWORD GDBLT_ROTATE = 0x100;
constexpr DWORD GDBLT_SCALE = 0x200;
constexpr DWORD GDBLT_CENTER = 0x400;

struct GDBLTFX
{
    LONG angle;   // hundredths of a degree
    LONG scale;   // percent
    POINT center; // see GDBLT_CENTER
};

// ---- CGapiSurface::AlphaBltFast ---------------------------------------------
// The mask's grey level blends the source over the target: white opaque,
// black transparent, grey in between.
constexpr DWORD GDALPHABLTFAST_OPACITY = 0x4;

struct GDALPHABLTFASTFX
{
    DWORD opacity; // 0..255, multiplies the mask
};

// ---- CGapiSurface::FillRect -------------------------------------------------
constexpr DWORD GDFILLRECT_OPACITY = 0x1;

struct GDFILLRECTFX
{
    DWORD opacity; // 0..255
};

// ---- CGapiSurface::DrawTextW ------------------------------------------------
constexpr DWORD GDDRAWTEXT_LEFT = 0x1;   // text starts at x
constexpr DWORD GDDRAWTEXT_CENTER = 0x2; // text is centred on x
constexpr DWORD GDDRAWTEXT_RIGHT = 0x4;  // text ends at x

// Text effects: none are offered; pass a null pointer.
struct GDTEXTFX;

// ---- CGapiBitmapFont::CreateFont --------------------------------------------
// The font surface is one row of glyph cells, each followed by one separator
// column of GDFONT_SEPARATOR_COLOR.
constexpr DWORD GDFONT_STRIP = 0x2;
constexpr DWORD GDFONT_SEPARATOR_COLOR = 0xFF00FF;

// Font effects: none are offered; pass a null pointer.
struct GDFONTFX;

// ---- CGapiDisplay -----------------------------------------------------------
constexpr DWORD GDDISPLAY_PORTRAIT = 1; // SetDisplayMode: the only mode, 240 x 320 upright
constexpr DWORD GD_BACKBUFFER_WIDTH = 240;
constexpr DWORD GD_BACKBUFFER_HEIGHT = 320;

// GetHWStatus bit: Flip itself paces frames, so the frame timer may be skipped.
// The desktop display never sets it: frames are paced by CGapiTimer.
constexpr DWORD GDHWSTATUS_PACEDFLIP = 0x10;
