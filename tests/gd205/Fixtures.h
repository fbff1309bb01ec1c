// Small pictures for the graphics library's tests, made in memory.
#pragma once

#include <gif_lib.h>
#include <turbojpeg.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gd205/gd205.h"

namespace fixtures
{

// A w x h surface whose pixel (x, y) is f(x, y).
inline std::unique_ptr<CGapiSurface> MakeSurface(DWORD w, DWORD h,
                                                 const std::function<DWORD(int, int)>& f)
{
    auto s = std::make_unique<CGapiSurface>();
    if (s->CreateSurface(GDSURFACE_EMPTY, w, h) != GD_OK)
        return nullptr;
    for (DWORD y = 0; y < h; ++y)
        for (DWORD x = 0; x < w; ++x)
            s->GetBuffer()[y * s->GetPitch() + x] = f(int(x), int(y));
    return s;
}

inline std::unique_ptr<CGapiSurface> Solid(DWORD w, DWORD h, DWORD color)
{
    return MakeSurface(w, h, [color](int, int) { return color; });
}

// Every pixel of a different colour: 0x10000 * (y + 1) + (x + 1).
inline DWORD Tag(int x, int y)
{
    return DWORD(y + 1) * 0x10000u + DWORD(x + 1);
}

inline std::unique_ptr<CGapiSurface> Tagged(DWORD w, DWORD h)
{
    return MakeSurface(w, h, Tag);
}

// ---- GIF -------------------------------------------------------------------

struct GifImage
{
    int left = 0, top = 0, width = 0, height = 0;
    bool interlace = false;
    std::vector<GifColorType> localColors; // empty: the global map
    std::vector<GifPixelType> indices;     // width * height, row by row
};

inline int AppendBytes(GifFileType* gif, const GifByteType* data, int len)
{
    auto* out = static_cast<std::vector<BYTE>*>(gif->UserData);
    out->insert(out->end(), data, data + len);
    return len;
}

// Encodes a GIF with a screen of sw x sh, a global colour map (may be empty),
// a background index and the given images.
inline std::vector<BYTE> EncodeGif(int sw, int sh, const std::vector<GifColorType>& globalColors,
                                   int background, const std::vector<GifImage>& images)
{
    std::vector<BYTE> out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, AppendBytes, &error);
    if (!gif)
        return {};
    auto makeMap = [](const std::vector<GifColorType>& colors) -> ColorMapObject* {
        if (colors.empty())
            return nullptr;
        int n = 2;
        while (n < int(colors.size()))
            n *= 2;
        std::vector<GifColorType> padded(colors);
        padded.resize(size_t(n), GifColorType{0, 0, 0});
        return GifMakeMapObject(n, padded.data());
    };
    ColorMapObject* global = makeMap(globalColors);
    bool ok = EGifPutScreenDesc(gif, sw, sh, 8, background, global) == GIF_OK;
    for (const GifImage& img : images)
    {
        ColorMapObject* local = makeMap(img.localColors);
        ok = ok && EGifPutImageDesc(gif, img.left, img.top, img.width, img.height, img.interlace,
                                    local) == GIF_OK;
        if (local)
            GifFreeMapObject(local);
        std::vector<int> order;
        if (img.interlace)
        {
            const int start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
            for (int p = 0; p < 4; ++p)
                for (int y = start[p]; y < img.height; y += step[p])
                    order.push_back(y);
        }
        else
            for (int y = 0; y < img.height; ++y)
                order.push_back(y);
        for (int y : order)
        {
            std::vector<GifPixelType> row(img.indices.begin() + y * img.width,
                                          img.indices.begin() + (y + 1) * img.width);
            ok = ok && EGifPutLine(gif, row.data(), img.width) == GIF_OK;
        }
    }
    EGifCloseFile(gif, &error);
    if (global)
        GifFreeMapObject(global);
    return ok ? out : std::vector<BYTE>{};
}

// ---- JPEG ------------------------------------------------------------------

// Encodes w x h pixels of colour f(x, y) at the best quality, no subsampling.
inline std::vector<BYTE> EncodeJpeg(int w, int h, const std::function<DWORD(int, int)>& f)
{
    std::vector<unsigned char> rgb(size_t(w) * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const DWORD c = f(x, y);
            unsigned char* p = &rgb[(size_t(y) * w + x) * 3];
            p[0] = (unsigned char)(c >> 16);
            p[1] = (unsigned char)(c >> 8);
            p[2] = (unsigned char)c;
        }
    tjhandle tj = tjInitCompress();
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    std::vector<BYTE> out;
    if (tjCompress2(tj, rgb.data(), w, w * 3, h, TJPF_RGB, &jpeg, &size, TJSAMP_444, 100, 0) == 0)
        out.assign(jpeg, jpeg + size);
    tjFree(jpeg);
    tjDestroy(tj);
    return out;
}

// ---- font strips -----------------------------------------------------------

constexpr DWORD kFontBackground = 0x000010;
constexpr DWORD kFontInk = 0xFFFFFF;

// Width of glyph cell i of the test strip.
inline int TestGlyphWidth(int i)
{
    return 1 + i % 4;
}

// A strip of `cells` glyph cells of height h, each followed by a separator
// column. Every glyph has ink along its whole top row and nowhere else, so
// the columns that text covers show in row 0; cell 94 (the space of the
// default order) has no ink.
inline std::unique_ptr<CGapiBitmapFont> MakeFont(int cells, int h, bool create = true)
{
    int w = 0;
    for (int i = 0; i < cells; ++i)
        w += TestGlyphWidth(i) + 1;
    auto font = std::make_unique<CGapiBitmapFont>();
    font->CreateSurface(GDSURFACE_EMPTY, DWORD(w), DWORD(h));
    DWORD* px = font->GetBuffer();
    int x = 0;
    for (int i = 0; i < cells; ++i)
    {
        for (int y = 0; y < h; ++y)
        {
            for (int gx = 0; gx < TestGlyphWidth(i); ++gx)
                px[y * w + x + gx] = y == 0 && i != 94 ? kFontInk : kFontBackground;
            px[y * w + x + TestGlyphWidth(i)] = GDFONT_SEPARATOR_COLOR;
        }
        x += TestGlyphWidth(i) + 1;
    }
    if (create && font->CreateFont(nullptr, font->GetPixel(0, 4), GDFONT_STRIP) != GD_OK)
        return nullptr;
    return font;
}

} // namespace fixtures
