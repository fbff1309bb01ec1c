/*
 * Loads pictures and fonts from the program's resources on first request and hands out shared
 * pointers afterwards. Each getter looks the id up, and on a miss creates the object, loads and
 * prepares it, and adds it to its cache as the last step, so a failed load leaves nothing behind.
 * Until that step the getter owns the object and must delete it on failure; from then on the cache
 * does.
 */
#include "ui/ResourceCache.h"

#include "gd205/gd205.h"
#include "sound/SoundCache.h"
#include "support/Helpers.h"

// The caches hold untyped pointers, so each is built with a function that deletes its objects as
// their real type.
static void DestroySurface(void* object) { delete static_cast<CGapiSurface*>(object); }
static void DestroyFont(void* object) { delete static_cast<CGapiBitmapFont*>(object); }

// Function-local statics: built on first use, emptied at exit by
// ReleaseResourceCaches (their destructors then find nothing left).
static CResourceCache& ImageCache()
{
    static CResourceCache cache(DestroySurface);
    return cache;
}

static CResourceCache& FontCache()
{
    static CResourceCache cache(DestroyFont);
    return cache;
}

// Only the id is looked up: on a hit, type, keyFromCorner and scale have no effect, and the
// picture comes back as it was first loaded.
CGapiSurface* GetImageSurface(int id, LPCWSTR type, bool keyFromCorner, int scale)
{
    if (void* cached = ImageCache().Find(id))
        return static_cast<CGapiSurface*>(cached);

    CGapiSurface* surface = new CGapiSurface();
    if (surface->CreateSurface(GDSURFACE_FROMRESOURCE, g_instance, static_cast<DWORD>(id), type) !=
        GD_OK)
    {
        delete surface;
        return nullptr;
    }
    if (scale != 100)
    {
        double factor = scale * 0.01;
        // Sizes are cut to whole pixels: a width of 101 at scale 50 gives 50.5 and so 50.
        int width = static_cast<int>(surface->GetWidth() * factor);
        int height = static_cast<int>(surface->GetHeight() * factor);
        CGapiSurface* scaled = new CGapiSurface();
        if (width < 0 || height < 0 ||
            scaled->CreateSurface(GDSURFACE_EMPTY, static_cast<DWORD>(width),
                                  static_cast<DWORD>(height)) != GD_OK)
        {
            delete scaled;
            delete surface;
            return nullptr;
        }
        GDBLTFX fx{};
        // The blit takes the percentage itself, not the factor.
        fx.scale = scale;
        scaled->Blt(nullptr, surface, nullptr, GDBLT_SCALE, &fx);
        delete surface;
        surface = scaled;
    }
    // The key is set after scaling, on the surface that is kept; set earlier, it would go with the
    // one deleted above.
    if (keyFromCorner)
        SetColorKeyFromPixel(surface, 0, 0);
    if (!ImageCache().Add(id, surface))
    {
        delete surface;
        return nullptr;
    }
    return surface;
}

CGapiBitmapFont* GetBitmapFont(int id, LPCWSTR type, DWORD keyColor, LPCWSTR charset)
{
    if (void* cached = FontCache().Find(id))
        return static_cast<CGapiBitmapFont*>(cached);

    CGapiBitmapFont* font = new CGapiBitmapFont();
    // The font is itself a surface: it first loads the glyph strip, and CreateFont then sets up
    // the characters from it.
    HRESULT hr = font->CreateSurface(GDSURFACE_FROMRESOURCE, g_instance, static_cast<DWORD>(id),
                                     type);
    if (hr == GD_OK)
    {
        // The strip's background shows at column 0, row 4.
        DWORD key = keyColor == COLORKEY_FROM_PIXEL ? font->GetPixel(0, 4) : keyColor;
        hr = font->CreateFont(charset, key, GDFONT_STRIP, nullptr);
    }
    // Add runs only when both steps before it succeeded, so one exit covers all three failures.
    if (hr != GD_OK || !FontCache().Add(id, font))
    {
        delete font;
        return nullptr;
    }
    return font;
}

// Widgets that still hold this surface must not draw it afterwards, since the release deletes it.
void ReleaseImageSurface(int id) { ImageCache().Release(id); }

void ReleaseBitmapFont(int id) { FontCache().Release(id); }

void ReleaseResourceCaches()
{
    ImageCache().ReleaseAll();
    FontCache().ReleaseAll();
    ReleaseAllSounds();
}

int CachedImageCount() { return ImageCache().Count(); }

bool IsImageCached(int id) { return ImageCache().Find(id) != nullptr; }

int CachedFontCount() { return FontCache().Count(); }

bool IsFontCached(int id) { return FontCache().Find(id) != nullptr; }

void SetColorKeyFromPixel(CGapiSurface* surface, int x, int y)
{
    // The key is read from the surface itself, so it matches the colour as stored there; a null
    // surface is ignored.
    if (surface)
        surface->SetColorKey(surface->GetPixel(x, y));
}
