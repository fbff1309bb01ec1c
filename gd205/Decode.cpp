/*
 * Turns GIF or JPEG bytes in memory into packed 32-bit pixels. DecodePicture looks at the leading
 * bytes and hands the data to DecodeGif or DecodeJpeg. Both read the size from the headers, pass
 * it through SizeAllowed, fill a buffer from AllocatePixels and set the Picture as the last step
 * before GD_OK, so a failed call leaves it untouched. Closers in unique_ptr release the library
 * handles on early returns too.
 */
#include "gd205/Decode.h"

#include <gif_lib.h>
#include <turbojpeg.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "gd205/GapiTypes.h"

namespace gd205
{

// The sides are tested before the product, so the multiplication only runs on sides within the
// limit and cannot overflow.
bool SizeAllowed(int64_t width, int64_t height)
{
    return width > 0 && height > 0 && width <= GD_MAX_SURFACE_SIDE &&
           height <= GD_MAX_SURFACE_SIDE && width * height <= GD_MAX_SURFACE_PIXELS;
}

// Expects sides that passed SizeAllowed: a negative one would become a huge size_t. DecodeGif
// relies on the zeroed pixels when there is no background colour.
std::shared_ptr<DWORD[]> AllocatePixels(LONG width, LONG height)
{
    const size_t n = static_cast<size_t>(width) * static_cast<size_t>(height);
    DWORD* p = new (std::nothrow) DWORD[n]();
    if (!p)
        return nullptr;
    return std::shared_ptr<DWORD[]>(p);
}

// ---- GIF ------------------------------------------------------------------

namespace
{

struct MemoryReader
{
    const BYTE* data;
    size_t size;
    size_t pos;
};

// Near the end it hands giflib fewer bytes than asked, then 0. pos never passes size, so the
// subtraction cannot wrap. With 10 bytes left and len 16, it copies 10.
int ReadFromMemory(GifFileType* gif, GifByteType* buf, int len)
{
    auto* r = static_cast<MemoryReader*>(gif->UserData);
    if (len <= 0)
        return 0;
    const size_t n = std::min(static_cast<size_t>(len), r->size - r->pos);
    std::memcpy(buf, r->data + r->pos, n);
    r->pos += n;
    return static_cast<int>(n);
}

struct GifCloser
{
    void operator()(GifFileType* gif) const
    {
        int error = 0;
        DGifCloseFile(gif, &error); // frees the structure even when it reports an error
    }
};

} // namespace

// Decodes the first image of the file onto a canvas of the file's screen size
// (pixels outside the image take the background colour). Records are read one
// by one, so a size is checked before anything is allocated for it.
HRESULT DecodeGif(const BYTE* data, size_t size, Picture& out)
{
    if (!data || size == 0)
        return GDERR_BADIMAGE;
    // Declared before gif so that it outlives it: giflib keeps this address as UserData.
    MemoryReader reader{data, size, 0};
    int error = 0;
    std::unique_ptr<GifFileType, GifCloser> gif(DGifOpen(&reader, ReadFromMemory, &error));
    if (!gif)
        return GDERR_BADIMAGE;

    for (;;)
    {
        GifRecordType type;
        if (DGifGetRecordType(gif.get(), &type) != GIF_OK)
            return GDERR_BADIMAGE;
        if (type == TERMINATE_RECORD_TYPE)
            return GDERR_BADIMAGE; // no image in the file
        if (type == EXTENSION_RECORD_TYPE)
        {
            int code = 0;
            GifByteType* ext = nullptr;
            if (DGifGetExtension(gif.get(), &code, &ext) != GIF_OK)
                return GDERR_BADIMAGE;
            // The chain of sub-blocks has to be read to its null end, or the next record type
            // would be read from inside the extension.
            while (ext)
                if (DGifGetExtensionNext(gif.get(), &ext) != GIF_OK)
                    return GDERR_BADIMAGE;
            continue;
        }
        if (type != IMAGE_DESC_RECORD_TYPE)
            continue;

        if (DGifGetImageDesc(gif.get()) != GIF_OK)
            return GDERR_BADIMAGE;
        const GifImageDesc& desc = gif->Image;
        const int64_t iw = desc.Width, ih = desc.Height;
        int64_t cw = gif->SWidth, ch = gif->SHeight;
        // Without a usable screen size the canvas reaches to the image's right and bottom edges:
        // Left 10 and Width 50 give 60 columns.
        if (cw <= 0 || ch <= 0)
        {
            cw = desc.Left + iw;
            ch = desc.Top + ih;
        }
        if (!SizeAllowed(cw, ch) || !SizeAllowed(iw, ih))
            return iw <= 0 || ih <= 0 ? GDERR_BADIMAGE : GDERR_IMAGETOOLARGE;

        const ColorMapObject* map = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
        if (!map || !map->Colors)
            return GDERR_BADIMAGE;
        // Holds 256 entries whatever the table's length, so a pixel byte cannot index past it;
        // entries beyond the table stay black.
        DWORD palette[256] = {};
        const int count = std::min(map->ColorCount, 256);
        for (int i = 0; i < count; ++i)
        {
            const GifColorType& c = map->Colors[i];
            palette[i] = (DWORD(c.Red) << 16) | (DWORD(c.Green) << 8) | DWORD(c.Blue);
        }

        auto pixels = AllocatePixels(static_cast<LONG>(cw), static_cast<LONG>(ch));
        if (!pixels)
            return GDERR_OUTOFMEMORY;
        // The background index refers to the file's shared table, even when the image brings its
        // own. Without a valid one the canvas stays 0.
        if (gif->SColorMap && gif->SColorMap->Colors && gif->SBackGroundColor >= 0 &&
            gif->SBackGroundColor < gif->SColorMap->ColorCount)
        {
            const GifColorType& c = gif->SColorMap->Colors[gif->SBackGroundColor];
            const DWORD bg = (DWORD(c.Red) << 16) | (DWORD(c.Green) << 8) | DWORD(c.Blue);
            std::fill(pixels.get(), pixels.get() + cw * ch, bg);
        }

        std::vector<GifPixelType> line(static_cast<size_t>(iw));
        // Interlaced images deliver their rows in four passes.
        static const int kStart[4] = {0, 4, 2, 1};
        static const int kStep[4] = {8, 8, 4, 2};
        // For 10 interlaced rows the passes deliver 0 and 8, then 4, then 2 and 6, then 1, 3, 5, 7
        // and 9.
        const int passes = desc.Interlace ? 4 : 1;
        for (int pass = 0; pass < passes; ++pass)
        {
            const int start = desc.Interlace ? kStart[pass] : 0;
            const int step = desc.Interlace ? kStep[pass] : 1;
            for (int64_t row = start; row < ih; row += step)
            {
                // Read even for a row outside the canvas: the decoder hands rows out in sequence,
                // and skipping one would shift the rest.
                if (DGifGetLine(gif.get(), line.data(), static_cast<int>(iw)) != GIF_OK)
                    return GDERR_BADIMAGE;
                const int64_t y = desc.Top + row;
                if (y < 0 || y >= ch)
                    continue;
                // Cuts the row to the canvas. With Left 5, width 10 and a 12-wide canvas, x runs
                // from 5 to 11 and takes line entries 0 to 6.
                const int64_t x0 = std::max<int64_t>(desc.Left, 0);
                const int64_t x1 = std::min<int64_t>(desc.Left + iw, cw);
                DWORD* dst = pixels.get() + y * cw;
                for (int64_t x = x0; x < x1; ++x)
                    dst[x] = palette[line[static_cast<size_t>(x - desc.Left)]];
            }
        }
        out.pixels = std::move(pixels);
        out.width = static_cast<LONG>(cw);
        out.height = static_cast<LONG>(ch);
        return GD_OK;
    }
}

// ---- JPEG -----------------------------------------------------------------

namespace
{
struct TjCloser
{
    void operator()(void* h) const { tjDestroy(h); }
};
} // namespace

HRESULT DecodeJpeg(const BYTE* data, size_t size, Picture& out)
{
    if (!data || size == 0 || size > 0xFFFFFFFFu)
        return GDERR_BADIMAGE;
    std::unique_ptr<void, TjCloser> tj(tjInitDecompress());
    if (!tj)
        return GDERR_OUTOFMEMORY;
    int w = 0, h = 0, subsamp = 0, colorspace = 0;
    auto* buf = const_cast<unsigned char*>(data);
    const auto len = static_cast<unsigned long>(size);
    if (tjDecompressHeader3(tj.get(), buf, len, &w, &h, &subsamp, &colorspace) != 0)
        return GDERR_BADIMAGE;
    if (!SizeAllowed(w, h))
        return w <= 0 || h <= 0 ? GDERR_BADIMAGE : GDERR_IMAGETOOLARGE;
    auto pixels = AllocatePixels(w, h);
    if (!pixels)
        return GDERR_OUTOFMEMORY;
    // BGRX in memory is 0xXXRRGGBB as a little-endian word. A warning (a
    // slightly damaged picture) still gives a usable picture; limiting the
    // progressive scans keeps hostile files from taking unbounded time.
    if (tjDecompress2(tj.get(), buf, len, reinterpret_cast<unsigned char*>(pixels.get()), w,
                      w * 4, h, TJPF_BGRX, TJFLAG_LIMITSCANS) != 0 &&
        tjGetErrorCode(tj.get()) != TJERR_WARNING)
        return GDERR_BADIMAGE;
    // TurboJPEG leaves the X byte undefined; clearing it gives the same 0x00RRGGBB form as the GIF
    // path.
    DWORD* p = pixels.get();
    const size_t n = static_cast<size_t>(w) * static_cast<size_t>(h);
    for (size_t i = 0; i < n; ++i)
        p[i] &= 0x00FFFFFFu;
    out.pixels = std::move(pixels);
    out.width = w;
    out.height = h;
    return GD_OK;
}

HRESULT DecodePicture(const BYTE* data, size_t size, Picture& out)
{
    if (!data || size < 3)
        return GDERR_BADIMAGE;
    // Six bytes are the GIF signature plus its version; the version itself is left for giflib to
    // judge.
    if (size >= 6 && std::memcmp(data, "GIF", 3) == 0)
        return DecodeGif(data, size, out);
    if (data[0] == 0xFF && data[1] == 0xD8)
        return DecodeJpeg(data, size, out);
    return GDERR_BADIMAGE;
}

} // namespace gd205
