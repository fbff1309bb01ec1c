// The picture and font caches over resources registered by the test.
#include "GifFixtures.h"
#include "UiTestSupport.h"

#include "platform/resourcetable.h"
#include "ui/ResourceCache.h"

#include <gtest/gtest.h>

using namespace uitest;

namespace
{

// Tests the picture and font caches by swapping the registered resource table underneath them.
// Both tables use ids 119 and 117 for different pictures, so the width of a surface, 4 or 6, tells
// whether it came from the cache or was decoded again. The caches and the registered table outlive
// a single test, so the CacheTest fixture registers the first table before each test and clears
// both afterwards. The last test works on a CResourceCache of its own.
const PLATFORM_RESOURCE kFirst[] = {
    {"GIF", 119, kGifLogo, sizeof(kGifLogo)},
    {"GIF", 117, kGifFontStrip, sizeof(kGifFontStrip)},
};
// The same ids holding other pictures: tells a fresh decode from a cached one.
const PLATFORM_RESOURCE kSecond[] = {
    {"GIF", 119, kGifOther, sizeof(kGifOther)},
    {"GIF", 117, kGifOther, sizeof(kGifOther)},
};
const PLATFORM_RESOURCE_TABLE kFirstTable = {kFirst, 2, nullptr, 0};
const PLATFORM_RESOURCE_TABLE kSecondTable = {kSecond, 2, nullptr, 0};
// A table without entries makes every load fail, while a table is still registered.
const PLATFORM_RESOURCE_TABLE kEmptyTable = {nullptr, 0, nullptr, 0};

class CacheTest : public ::testing::Test
{
  protected:
    CacheTest() { PlatformRegisterResources(&kFirstTable); }
    ~CacheTest() override
    {
        // Without this the next test would be handed surfaces and fonts cached by this one,
        // whatever table it registers.
        ReleaseResourceCaches();
        PlatformRegisterResources(nullptr);
    }
};

TEST_F(CacheTest, OneSurfacePerIdDecodedOnceWhateverTheTypeName)
{
    CGapiSurface* a = GetImageSurface(119, u"GIF", false, 100);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->GetWidth(), 4u);
    EXPECT_FALSE(a->HasColorKey());

    PlatformRegisterResources(&kSecondTable);
    // Id 119 now names a picture 6 wide, and the type name and key flag differ too. Only the id
    // counts on a hit, so the surface comes back unchanged and without a colour key.
    CGapiSurface* b = GetImageSurface(119, u"JPEG", true, 100);
    EXPECT_EQ(b, a);
    EXPECT_EQ(b->GetWidth(), 4u); // the cached picture, not the new resource
    EXPECT_FALSE(b->HasColorKey());

    ReleaseImageSurface(555); // not cached: nothing happens
    EXPECT_EQ(GetImageSurface(119, u"GIF", false, 100), a);

    ReleaseImageSurface(119);
    CGapiSurface* c = GetImageSurface(119, u"GIF", false, 100);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetWidth(), 6u); // loaded again
}

TEST_F(CacheTest, CornerKeyAndScaleAreAppliedAtLoad)
{
    CGapiSurface* logo = GetImageSurface(119, u"GIF", true, 100);
    ASSERT_NE(logo, nullptr);
    EXPECT_TRUE(logo->HasColorKey());
    EXPECT_EQ(logo->GetColorKey(), 0xFF00FFu);
    // Scale is not part of the lookup either: without this release the next call would return the
    // full-size logo.
    ReleaseImageSurface(119);

    CGapiSurface* half = GetImageSurface(119, u"GIF", false, 50);
    ASSERT_NE(half, nullptr);
    // 50 is a percentage: the width of 4 becomes 2.
    EXPECT_EQ(half->GetWidth(), 2u);
    EXPECT_EQ(half->GetHeight(), 1u);
}

TEST_F(CacheTest, AFailedLoadCachesNothingSoALaterRequestTriesAgain)
{
    PlatformRegisterResources(&kEmptyTable);
    EXPECT_EQ(GetImageSurface(119, u"GIF", false, 100), nullptr);
    EXPECT_EQ(GetBitmapFont(117, u"GIF", COLORKEY_FROM_PIXEL, nullptr), nullptr);
    PlatformRegisterResources(&kFirstTable);
    // Had the failed load stored a null under 119, this request would find it and never reach the
    // restored table.
    EXPECT_NE(GetImageSurface(119, u"GIF", false, 100), nullptr);
    EXPECT_NE(GetBitmapFont(117, u"GIF", COLORKEY_FROM_PIXEL, nullptr), nullptr);
}

TEST_F(CacheTest, FontKeyComesFromPixelZeroFourOfTheStrip)
{
    CGapiBitmapFont* font = GetBitmapFont(117, u"GIF", COLORKEY_FROM_PIXEL, nullptr);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->GetPixel(0, 0), kGlyphColour);
    EXPECT_EQ(font->GetCharWidth(u'A'), CharWidth(u'A'));
    EXPECT_EQ(static_cast<int>(font->GetHeight()), kFontHeight);
    // The key argument matters only at load: a request with key 0 still gets the font built with
    // the key from the pixel.
    EXPECT_EQ(GetBitmapFont(117, u"GIF", 0, nullptr), font);

    auto target = MakeSurface(20, 10, 0xFF0000);
    target->DrawTextW(0, 0, u"A", font, GDDRAWTEXT_LEFT);
    EXPECT_EQ(Pixel(*target, 0, 0), kGlyphColour); // glyph drawn
    EXPECT_EQ(Pixel(*target, 2, 5), 0xFF0000u);    // background keyed out

    // A strip that is not a font (no separators) builds no font.
    ReleaseBitmapFont(117);
    // The release above has to come first; with font 117 still cached, the new table would not be
    // consulted.
    PlatformRegisterResources(&kSecondTable);
    EXPECT_EQ(GetBitmapFont(117, u"GIF", COLORKEY_FROM_PIXEL, nullptr), nullptr);
}

TEST_F(CacheTest, ReleaseResourceCachesEmptiesPicturesAndFonts)
{
    ASSERT_NE(GetImageSurface(119, u"GIF", false, 100), nullptr);
    ASSERT_NE(GetBitmapFont(117, u"GIF", COLORKEY_FROM_PIXEL, nullptr), nullptr);
    ReleaseResourceCaches();
    PlatformRegisterResources(&kSecondTable);
    // Width 6 shows the picture was decoded from the second table. The font request fails next
    // because 117 is no font strip there, which shows the old font is gone.
    EXPECT_EQ(GetImageSurface(119, u"GIF", false, 100)->GetWidth(), 6u);
    EXPECT_EQ(GetBitmapFont(117, u"GIF", COLORKEY_FROM_PIXEL, nullptr), nullptr);
}

TEST_F(CacheTest, QueriesTellWhatIsHeldWithoutLoadingOrReleasing)
{
    EXPECT_EQ(CachedImageCount(), 0);
    EXPECT_EQ(CachedFontCount(), 0);
    EXPECT_FALSE(IsImageCached(119)); // asking loads nothing
    EXPECT_EQ(CachedImageCount(), 0);

    ASSERT_NE(GetImageSurface(119, u"GIF", false, 100), nullptr);
    ASSERT_NE(GetBitmapFont(117, u"GIF", COLORKEY_FROM_PIXEL, nullptr), nullptr);
    // Repeated requests are hits on the same entry, so the count below stays at 1.
    EXPECT_EQ(GetImageSurface(119, u"GIF", false, 100), GetImageSurface(119, u"GIF", false, 100));
    EXPECT_EQ(CachedImageCount(), 1);
    EXPECT_EQ(CachedFontCount(), 1);
    // The two caches are apart: an id held by one is not held by the other.
    EXPECT_TRUE(IsImageCached(119));
    EXPECT_FALSE(IsImageCached(117));
    EXPECT_TRUE(IsFontCached(117));
    EXPECT_FALSE(IsFontCached(119));

    PlatformRegisterResources(&kEmptyTable);
    EXPECT_EQ(GetImageSurface(555, u"GIF", false, 100), nullptr); // a failed load adds nothing
    EXPECT_EQ(CachedImageCount(), 1);

    // Releasing a picture leaves the font cache alone; ReleaseResourceCaches is what empties it
    // below.
    ReleaseImageSurface(119);
    EXPECT_FALSE(IsImageCached(119));
    EXPECT_EQ(CachedImageCount(), 0);
    EXPECT_TRUE(IsFontCached(117));
    ReleaseResourceCaches();
    EXPECT_EQ(CachedFontCount(), 0);
    EXPECT_FALSE(IsFontCached(117));
}

TEST(ResourceCacheList, FirstMatchWinsAndRemovalKeepsTheOrder)
{
    // Static because the lambda captures nothing and can reach only a variable that needs no
    // capture. It is cleared at the start since its contents survive a repeated run in the same
    // process.
    static std::vector<int> destroyed;
    destroyed.clear();
    CResourceCache cache([](void* p) { destroyed.push_back(*static_cast<int*>(p)); delete static_cast<int*>(p); });
    cache.Add(1, new int(10));
    cache.Add(2, new int(20));
    cache.Add(1, new int(11));
    cache.Add(3, new int(30));
    EXPECT_EQ(*static_cast<int*>(cache.Find(1)), 10);
    // Releases only the first of the two entries with id 1, so 10 is destroyed and the next Find
    // reaches 11.
    EXPECT_TRUE(cache.Release(1));
    EXPECT_EQ(*static_cast<int*>(cache.Find(1)), 11);
    EXPECT_FALSE(cache.Release(9));
    EXPECT_EQ(cache.Find(9), nullptr);
    // The list is now 20, 11, 30 and is destroyed from the back: 30, 11, 20. Had the removal moved
    // the last entry into the gap, the order would be 11, 20, 30.
    cache.ReleaseAll();
    EXPECT_EQ(cache.Count(), 0);
    EXPECT_EQ(destroyed, (std::vector<int>{10, 30, 11, 20})); // last entry first
}

} // namespace
