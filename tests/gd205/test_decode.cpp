// GIF and JPEG decoding from bytes, size limits, failed loads, PNG output.
#include <gtest/gtest.h>

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "Fixtures.h"
#include "gd205/png.h"

using fixtures::EncodeGif;
using fixtures::EncodeJpeg;
using fixtures::GifImage;

namespace
{

const std::vector<GifColorType> kPalette = {
    {0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {10, 20, 30}, {255, 255, 255}};

DWORD Rgb(const GifColorType& c)
{
    return DWORD(c.Red) << 16 | DWORD(c.Green) << 8 | c.Blue;
}

std::vector<BYTE> GifHeader(int sw, int sh, int iw, int ih)
{
    // Screen descriptor with a two-colour global map, then one image descriptor.
    std::vector<BYTE> g = {'G', 'I', 'F', '8', '9', 'a', BYTE(sw), BYTE(sw >> 8), BYTE(sh), BYTE(sh >> 8),
                           0x80, 0, 0, 0, 0, 0, 255, 255, 255};
    const BYTE image[] = {0x2C, 0, 0, 0, 0, BYTE(iw), BYTE(iw >> 8), BYTE(ih), BYTE(ih >> 8), 0, 2, 2, 0x4C, 0x01, 0, 0x3B};
    g.insert(g.end(), image, image + sizeof image);
    return g;
}

} // namespace

TEST(GdGif, DecodesColoursOffsetsInterlaceAndLocalMaps)
{
    struct Case
    {
        const char* name;
        int sw, sh;
        int background;
        GifImage image;
    } cases[] = {
        {"plain", 3, 2, 0, {0, 0, 3, 2, false, {}, {1, 2, 3, 4, 5, 0}}},
        {"interlaced", 2, 9, 0, {0, 0, 2, 9, true, {}, {0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 0, 0, 1, 1, 2, 2, 3}}},
        {"offset in a larger screen", 4, 3, 4, {1, 1, 2, 2, false, {}, {1, 2, 3, 5}}},
        {"local map first", 2, 1, 0, {0, 0, 2, 1, false, {{9, 8, 7}, {1, 2, 3}}, {1, 0}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::vector<BYTE> bytes = EncodeGif(c.sw, c.sh, kPalette, c.background, {c.image});
        ASSERT_FALSE(bytes.empty());
        CGapiSurface s;
        ASSERT_EQ(s.CreateSurfaceFromMemory(bytes.data(), DWORD(bytes.size())), GD_OK);
        ASSERT_EQ(s.GetWidth(), DWORD(c.sw));
        ASSERT_EQ(s.GetHeight(), DWORD(c.sh));
        const auto& colors = c.image.localColors.empty() ? kPalette : c.image.localColors;
        for (int y = 0; y < c.sh; ++y)
            for (int x = 0; x < c.sw; ++x)
            {
                const int ix = x - c.image.left, iy = y - c.image.top;
                const bool inImage = ix >= 0 && iy >= 0 && ix < c.image.width && iy < c.image.height;
                const DWORD expected =
                    inImage ? Rgb(colors[c.image.indices[size_t(iy * c.image.width + ix)]])
                            : Rgb(kPalette[size_t(c.background)]);
                ASSERT_EQ(s.GetPixel(x, y), expected) << x << "," << y;
            }
    }
}

TEST(GdJpeg, DecodesToTheEncodedColours)
{
    const auto color = [](int x, int y) { return x < 8 ? 0xC03010u : 0x2080F0u; };
    const std::vector<BYTE> bytes = EncodeJpeg(16, 8, color);
    ASSERT_FALSE(bytes.empty());
    CGapiSurface s;
    ASSERT_EQ(s.CreateSurfaceFromMemory(bytes.data(), DWORD(bytes.size())), GD_OK);
    ASSERT_EQ(s.GetWidth(), 16u);
    ASSERT_EQ(s.GetHeight(), 8u);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x)
        {
            const DWORD got = s.GetPixel(x, y), want = color(x, y);
            EXPECT_EQ(got >> 24, 0u); // no stray high byte
            for (int shift : {0, 8, 16})
                EXPECT_NEAR(int((got >> shift) & 0xFF), int((want >> shift) & 0xFF), 4) << x << "," << y;
        }
}

TEST(GdDecode, RefusesAbsurdSizesAndBadBytesLeavingTheSurfaceEmpty)
{
    std::vector<BYTE> jpeg = EncodeJpeg(8, 8, [](int, int) { return 0x808080u; });
    // Make the frame header claim 9000 x 9000.
    for (size_t i = 0; i + 8 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0)
        {
            jpeg[i + 5] = 9000 >> 8, jpeg[i + 6] = 9000 & 0xFF;
            jpeg[i + 7] = 9000 >> 8, jpeg[i + 8] = 9000 & 0xFF;
            break;
        }
    const std::vector<BYTE> goodGif = EncodeGif(2, 2, kPalette, 0, {{0, 0, 2, 2, false, {}, {1, 2, 3, 4}}});
    std::vector<BYTE> truncatedGif(goodGif.begin(), goodGif.begin() + long(goodGif.size()) - 6);
    const std::vector<BYTE> noImage = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0, 0x3B};

    struct Case
    {
        const char* name;
        std::vector<BYTE> bytes;
        HRESULT status;
    } cases[] = {
        {"GIF screen of 65535 x 65535", GifHeader(65535, 65535, 65535, 65535), GDERR_IMAGETOOLARGE},
        {"GIF image wider than the limit", GifHeader(10, 10, 17000, 10), GDERR_IMAGETOOLARGE},
        {"GIF of 8000 x 8000 pixels", GifHeader(8000, 8000, 8000, 8000), GDERR_IMAGETOOLARGE},
        {"JPEG of 9000 x 9000", jpeg, GDERR_IMAGETOOLARGE},
        {"truncated GIF", truncatedGif, GDERR_BADIMAGE},
        {"GIF without an image", noImage, GDERR_BADIMAGE},
        {"not a picture", {'P', 'K', 3, 4, 0, 0, 0, 0}, GDERR_BADIMAGE},
        {"JPEG signature only", {0xFF, 0xD8, 0xFF}, GDERR_BADIMAGE},
        {"nothing", {}, GDERR_BADIMAGE},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CGapiSurface s;
        // A good picture first: a failed load must not leave it behind.
        ASSERT_EQ(s.CreateSurfaceFromMemory(goodGif.data(), DWORD(goodGif.size())), GD_OK);
        s.SetColorKey(0x112233);
        EXPECT_EQ(s.CreateSurfaceFromMemory(c.bytes.data(), DWORD(c.bytes.size())), c.status);
        EXPECT_EQ(s.GetWidth(), 0u);
        EXPECT_EQ(s.GetHeight(), 0u);
        EXPECT_FALSE(s.HasColorKey());
    }
}

TEST(GdPng, WritesWhatTheSurfaceHolds)
{
    auto s = fixtures::Tagged(5, 3);
    const char* scratch = std::getenv("ORBISK_SCRATCH");
    const std::string path = std::string(scratch ? scratch : ".") + "/frame.png";
    ASSERT_EQ(GdWritePng(path.c_str(), *s), GD_OK);

    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str()));
    image.format = PNG_FORMAT_BGRA;
    ASSERT_EQ(image.width, 5u);
    ASSERT_EQ(image.height, 3u);
    std::vector<DWORD> pixels(15);
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(pixels[size_t(y * 5 + x)] & 0xFFFFFF, fixtures::Tag(x, y));

    EXPECT_EQ(GdWritePng("/nonexistent-folder/frame.png", *s), GDERR_WRITEFAILED);
    CGapiSurface empty;
    EXPECT_EQ(GdWritePng(path.c_str(), empty), GDERR_INVALIDPARAMS);
}
