/*
 * Packs 32-bit pixels into 24-bit RGB rows and has libpng encode them into a byte vector, which
 * the file writers then save. Both file writers go through the encoder, so its argument checks
 * cover them too. The target file is opened only after encoding has succeeded, so a failed encode
 * leaves an existing file untouched.
 */
#include "gd205/png.h"

#include <png.h>

#include <cstdio>
#include <memory>

namespace
{

void AppendToVector(png_structp png, png_bytep data, png_size_t length)
{
    auto* out = static_cast<std::vector<BYTE>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// Given no flush function, libpng would use its own, which takes the io pointer for a FILE*; here
// it is a vector.
void NoFlush(png_structp) {}

} // namespace

HRESULT GdEncodePng(const DWORD* pixels, DWORD width, DWORD height, DWORD pitch,
                    std::vector<BYTE>& out)
{
    out.clear();
    // pitch counts pixels, not bytes, and may exceed width; the surplus at the end of a row is
    // skipped.
    if (!pixels || width == 0 || height == 0 || pitch < width || width > GD_MAX_SURFACE_SIDE ||
        height > GD_MAX_SURFACE_SIDE)
        return GDERR_INVALIDPARAMS;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png)
        return GDERR_OUTOFMEMORY;
    png_infop info = png_create_info_struct(png);
    if (!info)
    {
        png_destroy_write_struct(&png, nullptr);
        return GDERR_OUTOFMEMORY;
    }
    // Everything with a destructor is made before the error jump point is set
    // and lives in this frame, which the jump returns to.
    std::vector<BYTE> rgb(static_cast<size_t>(width) * height * 3);
    for (DWORD y = 0; y < height; ++y)
    {
        const DWORD* s = pixels + static_cast<size_t>(y) * pitch;
        BYTE* d = rgb.data() + static_cast<size_t>(y) * width * 3;
        for (DWORD x = 0; x < width; ++x)
        {
            // The cast keeps the low 8 bits, so 0x00123456 becomes the bytes 12 34 56 and the top
            // byte is dropped.
            d[3 * x] = static_cast<BYTE>(s[x] >> 16);
            d[3 * x + 1] = static_cast<BYTE>(s[x] >> 8);
            d[3 * x + 2] = static_cast<BYTE>(s[x]);
        }
    }
    std::vector<png_bytep> rows(height);
    for (DWORD y = 0; y < height; ++y)
        rows[y] = rgb.data() + static_cast<size_t>(y) * width * 3;
    // A libpng error in the calls below jumps back here with a nonzero value; out may then hold
    // part of a PNG, so it is emptied.
    if (setjmp(png_jmpbuf(png)))
    {
        png_destroy_write_struct(&png, &info);
        out.clear();
        return GDERR_WRITEFAILED;
    }
    png_set_write_fn(png, &out, AppendToVector, NoFlush);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // libpng keeps these pointers without copying the pixels, so rows and rgb must outlive
    // png_write_png.
    png_set_rows(png, info, rows.data());
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&png, &info);
    return GD_OK;
}

HRESULT GdWritePng(const char* path, const DWORD* pixels, DWORD width, DWORD height, DWORD pitch)
{
    if (!path)
        return GDERR_INVALIDPARAMS;
    std::vector<BYTE> bytes;
    const HRESULT hr = GdEncodePng(pixels, width, height, pitch, bytes);
    if (hr != GD_OK)
        return hr;
    std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(path, "wb"), std::fclose);
    if (!f)
        return GDERR_WRITEFAILED;
    if (std::fwrite(bytes.data(), 1, bytes.size(), f.get()) != bytes.size())
        return GDERR_WRITEFAILED;
    // release() stops the pointer closing the file a second time. Buffered bytes may reach the
    // disk only in fclose, so its result counts as a write error.
    if (std::fclose(f.release()) != 0)
        return GDERR_WRITEFAILED;
    return GD_OK;
}

HRESULT GdWritePng(const char* path, const CGapiSurface& surface)
{
    return GdWritePng(path, surface.GetBuffer(), surface.GetWidth(), surface.GetHeight(),
                      surface.GetPitch());
}
