// Surfaces and fonts from the module's resources.
#include <gtest/gtest.h>

#include "Fixtures.h"
#include "platform/resourcetable.h"
#include "platform/windows.h"

namespace
{

// A strip in the one font format, as a GIF: 95 cells of width 2, background
// index 0 (pixel (0, 4) is background), separators index 2.
std::vector<BYTE> FontGif()
{
    // Each cell takes three columns, two of glyph and one of separator, which makes the strip 285
    // pixels wide.
    const int h = 6, w = 95 * 3;
    fixtures::GifImage img{0, 0, w, h, false, {}, std::vector<GifPixelType>(size_t(w * h), 0)};
    // Each third column is separator over the full height. In the others row 0 is ink and the five
    // rows below are background, so a drawn glyph is a two-pixel dash at the top.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.indices[size_t(y * w + x)] = x % 3 == 2 ? 2 : (y == 0 ? 1 : 0);
    return fixtures::EncodeGif(w, h, {{0, 0, 0x20}, {255, 255, 255}, {255, 0, 255}}, 0, {img});
}

// Puts a small resource table in place of the registered one for the length of each test. The
// table and its entries hold plain pointers into the members, so the vectors must not be changed
// once SetUp has filled them in.
class GdResources : public testing::Test
{
protected:
    void SetUp() override
    {
        // The indices run 0, 1, 0 in the first row, so pixel (1, 0) has the second palette colour,
        // 0x040506.
        gif = fixtures::EncodeGif(3, 2, {{1, 2, 3}, {4, 5, 6}}, 0, {{0, 0, 3, 2, false, {}, {0, 1, 0, 1, 0, 1}}});
        jpeg = fixtures::EncodeJpeg(5, 4, [](int, int) { return 0x808080u; });
        font = FontGif();
        entries = {
            {"GIF", 145, gif.data(), DWORD(gif.size())},
            {"JPEG", 104, jpeg.data(), DWORD(jpeg.size())},
            {"GIF", 117, font.data(), DWORD(font.size())},
            {"GIF", 7, garbage, DWORD(sizeof garbage)},
        };
        table = {entries.data(), DWORD(entries.size()), nullptr, 0};
        // Taken before registering, since TearDown has to put the earlier table back for tests
        // that run later in the same process.
        previous = PlatformRegisteredResources();
        PlatformRegisterResources(&table);
        instance = GetModuleHandleW(nullptr);
    }
    void TearDown() override { PlatformRegisterResources(previous); }

    std::vector<BYTE> gif, jpeg, font;
    // A valid GIF signature with the header cut short after it: the resource is found, but can't
    // be decoded.
    const BYTE garbage[8] = {'G', 'I', 'F', '8', '9', 'a', 0, 0};
    std::vector<PLATFORM_RESOURCE> entries;
    PLATFORM_RESOURCE_TABLE table{};
    const PLATFORM_RESOURCE_TABLE* previous = nullptr;
    HINSTANCE instance = nullptr;
};

} // namespace

TEST_F(GdResources, PicturesLoadAtTheirSize)
{
    CGapiSurface s;
    ASSERT_EQ(s.CreateSurface(GDSURFACE_FROMRESOURCE, instance, 145, u"GIF"), GD_OK);
    EXPECT_EQ(s.GetWidth(), 3u);
    EXPECT_EQ(s.GetHeight(), 2u);
    EXPECT_EQ(s.GetPixel(1, 0), 0x040506u);
    ASSERT_EQ(s.CreateSurface(GDSURFACE_FROMRESOURCE, instance, 104, u"JPEG"), GD_OK);
    EXPECT_EQ(s.GetWidth(), 5u);
    EXPECT_EQ(s.GetHeight(), 4u);
}

TEST_F(GdResources, FailedLoadsLeaveTheSurfaceEmpty)
{
    struct Case
    {
        DWORD flags, id;
        const char16_t* type;
        HRESULT status;
    } cases[] = {
        {GDSURFACE_FROMRESOURCE, 999, u"GIF", GDERR_RESOURCENOTFOUND},
        {GDSURFACE_FROMRESOURCE, 145, u"JPEG", GDERR_RESOURCENOTFOUND}, // wrong type
        {GDSURFACE_FROMRESOURCE, 7, u"GIF", GDERR_BADIMAGE},
        {GDSURFACE_EMPTY, 145, u"GIF", GDERR_INVALIDPARAMS},
        {GDSURFACE_FROMRESOURCE, 145, nullptr, GDERR_INVALIDPARAMS},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.id);
        CGapiSurface s;
        // A good 5 x 4 picture is loaded first, so the zero size below proves that a failed load
        // drops the old picture and doesn't merely leave a new surface empty.
        ASSERT_EQ(s.CreateSurface(GDSURFACE_FROMRESOURCE, instance, 104, u"JPEG"), GD_OK);
        EXPECT_EQ(s.CreateSurface(c.flags, instance, c.id, c.type), c.status);
        EXPECT_EQ(s.GetWidth(), 0u);
        EXPECT_EQ(s.GetHeight(), 0u);
    }
}

TEST_F(GdResources, FontFromAStripWithItsKeyFromPixel0_4)
{
    CGapiBitmapFont f;
    ASSERT_EQ(f.CreateSurface(GDSURFACE_FROMRESOURCE, instance, 117, u"GIF"), GD_OK);
    // Pixel (0, 4) is below the ink row and left of the first separator, so it gives the
    // background colour, 0x000020.
    ASSERT_EQ(f.CreateFont(nullptr, f.GetPixel(0, 4), GDFONT_STRIP), GD_OK);
    EXPECT_EQ(f.GetHeight(), 6u);
    // Four characters of width 2, the space included.
    EXPECT_EQ(f.GetStringWidth(u"Ab ~"), 8);

    CGapiSurface target;
    // The target starts black and the strip's background is 0x000020, so a background pixel copied
    // by mistake would show.
    target.CreateSurface(GDSURFACE_EMPTY, 8, 6);
    EXPECT_EQ(target.DrawTextW(0, 0, u"A", &f, GDDRAWTEXT_LEFT), GD_OK);
    EXPECT_EQ(target.GetPixel(0, 0), 0xFFFFFFu);
    EXPECT_EQ(target.GetPixel(0, 1), 0u); // the background is transparent
}
