// Process-wide caches of pictures and bitmap fonts, keyed by resource id.
//
// A screen asks for a picture or a font by its resource id; the first request
// decodes the resource, later ones share the same object. The caches own what
// they hold: widgets only borrow the pointers, and only the release operations
// below delete them.
#pragma once

#include "platform/wintypes.h"
#include "support/ResourceCache.h"

class CGapiSurface;
class CGapiBitmapFont;

// Colour word meaning "no fixed colour: take the key from a pixel of the
// picture". Its signed value is -888.
constexpr DWORD COLORKEY_FROM_PIXEL = static_cast<DWORD>(-888);

// The cached picture for the id, or the picture loaded from the resource of
// that id and type ("GIF" or "JPEG"). keyFromCorner makes the colour of pixel
// (0, 0) the surface's colour key; scale is in percent (100 = as stored).
// Null when the resource cannot be loaded (nothing is cached then).
CGapiSurface* GetImageSurface(int id, LPCWSTR type, bool keyFromCorner, int scale);

// The cached font for the id, or the font built from the glyph strip of that
// id and type. keyColor COLORKEY_FROM_PIXEL takes the key from pixel (0, 4) of
// the strip. charset null means the library's default character order.
CGapiBitmapFont* GetBitmapFont(int id, LPCWSTR type, DWORD keyColor, LPCWSTR charset);

// Delete the cached object of that id; ids that are not cached are ignored.
void ReleaseImageSurface(int id);
void ReleaseBitmapFont(int id);

// Empties the picture cache, then the font cache, then the sound cache.
// Called once at exit, before the sound output is closed.
void ReleaseResourceCaches();

// What the caches hold right now (for checks that screens release what they
// loaded). Read only: nothing is loaded or released.
int CachedImageCount();
bool IsImageCached(int id);
int CachedFontCount();
bool IsFontCached(int id);

// Makes the colour of the pixel at (x, y) the surface's colour key.
void SetColorKeyFromPixel(CGapiSurface* surface, int x, int y);
