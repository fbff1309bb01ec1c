// Picture decoding from arbitrary bytes: GIF and JPEG, then a blit of the
// result so that a wrong size shows as a bad read.
#include <cstddef>
#include <cstdint>

#include "gd205/gd205.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 0xFFFFFFFFu)
        return 0;
    CGapiSurface picture;
    const HRESULT hr = picture.CreateSurfaceFromMemory(data, static_cast<DWORD>(size));
    if (hr != GD_OK)
    {
        if (picture.GetWidth() != 0 || picture.GetHeight() != 0)
            __builtin_trap(); // a failed load must leave the surface empty
        return 0;
    }
    CGapiSurface target;
    target.CreateSurface(GDSURFACE_EMPTY, 64, 64);
    picture.SetColorKey(picture.GetPixel(0, 0));
    target.BltFast(-3, -3, &picture, nullptr, GDBLTFAST_KEYSRC, nullptr);
    const DWORD w = picture.GetWidth(), h = picture.GetHeight();
    volatile DWORD sink = picture.GetPixel(static_cast<LONG>(w) - 1, static_cast<LONG>(h) - 1);
    (void)sink;
    return 0;
}
