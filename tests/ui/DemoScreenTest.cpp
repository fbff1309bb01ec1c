// A screen built from the toolkit and the game's own art, the way the
// name-entry and options screens use it, drawn through the screen's frame
// into a PNG in the scratch folder: a caption, a text box, an edit field with
// the on-screen keyboard, a volume slider with its value, two buttons and a
// turned rocket.
#include "UiTestSupport.h"

#include "platform/resourcetable.h"
#include "platform/testcontrol.h"
#include "ui/BoxWidget.h"
#include "ui/EditField.h"
#include "ui/ImageButton.h"
#include "ui/Label.h"
#include "ui/NumberLabel.h"
#include "ui/OnScreenKeyboard.h"
#include "ui/ResourceCache.h"
#include "ui/RotatableImageWidget.h"
#include "ui/Slider.h"
#include "ui/TextBox.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

using namespace uitest;

namespace
{

// One row per art file: the resource type and id the code asks for, and where the file lies under
// the resource folder. The constructor reads the files into bytes, describes each buffer in
// resources and registers the table, so the test body can fetch fonts and pictures by id without a
// packaged program.
struct ArtFile
{
    const char* type;
    WORD id;
    const char* path;
};
// Row order matters: the constructor pairs kArt[i] with bytes[i] by index. A new row needs nothing
// else, but an id the test asks for must be listed here with the same type string.
const ArtFile kArt[] = {
    {"JPEG", 168, "gfx/168_panel_background.jpg"}, {"GIF", 117, "fonts/117_font_light_blue.gif"},
    {"GIF", 122, "fonts/122_font_small.gif"},      {"GIF", 175, "fonts/175_font_narrow.gif"},
    {"GIF", 174, "gfx/174_knob.gif"},              {"GIF", 178, "gfx/178_rocket.gif"},
    {"GIF", 218, "gfx/218_caption_menu.gif"},      {"GIF", 219, "gfx/219_caption_play.gif"},
};

class DemoScreenTest : public ::testing::Test
{
  protected:
    // Owns the file contents. The resource entries hold bare pointers into these buffers, so they
    // must stay untouched until the table is unregistered.
    std::vector<std::vector<BYTE>> bytes;
    std::vector<PLATFORM_RESOURCE> resources;
    PLATFORM_RESOURCE_TABLE table{};
    std::unique_ptr<CGapiSurface> backBuffer = MakeSurface(240, 320, 0);
    TestScreen screen;

    // Turns a point into the widget a tap would reach: the first one in hit-list order that
    // accepts it, or null when none does.
    CWidget* FindHit(int x, int y)
    {
        const CGrowArray<CWidget*>& hits = screen.GetHitList();
        for (int i = 0; i < hits.Count(); ++i)
            if (hits[i]->HitTest(x, y))
                return hits[i];
        return nullptr;
    }

    DemoScreenTest()
    {
        for (const ArtFile& art : kArt)
        {
            // A file that cannot be opened still adds an empty buffer, which keeps the later rows
            // in step with kArt.
            std::ifstream in(std::string(ORBISK_RESOURCE_DIR "/") + art.path, std::ios::binary);
            bytes.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        // The entries are made only after the reading is done, when bytes no longer grows.
        for (size_t i = 0; i < bytes.size(); ++i)
            resources.push_back(PLATFORM_RESOURCE{kArt[i].type, kArt[i].id, bytes[i].data(),
                                                  static_cast<DWORD>(bytes[i].size())});
        table = PLATFORM_RESOURCE_TABLE{resources.data(), static_cast<DWORD>(resources.size()),
                                        nullptr, 0};
        PlatformRegisterResources(&table);
        screen.CreateResources(nullptr, backBuffer.get(), nullptr, nullptr);
    }
    ~DemoScreenTest() override
    {
        // The keyboard goes while its screen still exists, and the caches are emptied while the
        // table is still registered. The buffers behind the table are freed last, as members,
        // after the destructor body has unregistered it.
        DestroyKeyboard();
        screen.Leave();
        ReleaseResourceCaches();
        PlatformRegisterResources(nullptr);
        TestSetVirtualClock(false);
    }
};

TEST_F(DemoScreenTest, NameEntryAndOptionsControlsDrawAsAnInterface)
{
    CGapiSurface* background = GetImageSurface(168, u"JPEG", false, 100);
    CGapiBitmapFont* title = GetBitmapFont(117, u"GIF", COLORKEY_FROM_PIXEL, nullptr);
    CGapiBitmapFont* small = GetBitmapFont(122, u"GIF", COLORKEY_FROM_PIXEL, nullptr);
    CGapiBitmapFont* narrow = GetBitmapFont(175, u"GIF", COLORKEY_FROM_PIXEL, nullptr);
    CGapiSurface* knob = GetImageSurface(174, u"GIF", false, 100);
    CGapiSurface* rocket = GetImageSurface(178, u"GIF", false, 100);
    CGapiSurface* menu = GetImageSurface(218, u"GIF", false, 100);
    CGapiSurface* play = GetImageSurface(219, u"GIF", false, 100);
    // Stops the test at once if any art is absent, because the widgets below are handed these
    // pointers.
    ASSERT_TRUE(background && title && small && narrow && knob && rocket && menu && play);

    (new CImageWidget(RECT{0, 0, 240, 320}, 0, background, true, false))->Attach(&screen, 0);

    // The empty rectangle is only a placeholder: the label takes its size from the text once it
    // has a font, and the position then centres it on x 120, the middle of the 240-pixel screen.
    CLabel* caption = new CLabel(CWideString(u"NEW RECORD!"), RECT{0, 0, 0, 0}, 3, 1, true);
    caption->SetFont(title);
    caption->SetPosition(120, 66, 1, 1);
    caption->Attach(&screen, 0);

    CTextBox* help = new CTextBox(CWideString(u"Your score of 4 250 made the table.\nTap the "
                                              u"field and type your name."),
                                  RECT{0, 0, 0, 0}, 3, 0, 2, CWideString(u"\n"), true);
    help->SetAlignment(TEXT_ALIGN_CENTER);
    help->SetFont(narrow);
    help->SetPosition(120, 78, 1, 0);
    help->Attach(&screen, 0);

    CRotatableImageWidget* turned =
        new CRotatableImageWidget(RECT{0, 0, 19, 34}, 3, rocket, true, true);
    turned->SetPosition(212, 66, 1, 1);
    // A quarter turn exchanges the sides of the 19x34 box. Centred on (212, 66) it becomes 34x19
    // and spans x 195 to 229, still inside the screen.
    turned->SetTransform(90, 100);
    turned->Attach(&screen, 0);
    CRotatableImageWidget* upright =
        new CRotatableImageWidget(RECT{0, 0, 19, 34}, 3, rocket, true, true);
    upright->SetPosition(24, 66, 1, 1);
    upright->Attach(&screen, 0);

    CEditField* name = new CEditField(RECT{44, 112, 196, 130}, 3, true);
    name->SetFontAndSpacing(small, 1);
    name->SetMaxLength(12);
    // The field gets the focus before the keyboard is used, since key presses go to the focused
    // field. The name itself is put in directly with InsertChar, and its 5 characters fit the
    // limit of 12.
    SetFocusedEditField(name);
    // The tap below depends on this origin: rows are 15 pixels high, so y 177 is 140 + 2 * 15 + 7,
    // the middle of the third row, whose left end is the Shift key.
    COnScreenKeyboard* kb = CreateKeyboard(&screen, 0, 13, 140, 4, 0x808080, 0, 255, small, 1);
    for (const char16_t* c = u"Astra"; *c; ++c)
        name->InsertChar(*c);
    // A tap on the keyboard's Shift key (its flash runs on the real clock):
    // the shifted layer shows.
    kb->HandleKeyboardPress(FindHit(20, 177));
    name->Attach(&screen, 20);

    CLabel* volume = new CLabel(CWideString(u"Music volume"), RECT{0, 0, 0, 0}, 3, 0, true);
    volume->SetFont(narrow);
    volume->SetPosition(14, 224, 0, 1);
    volume->Attach(&screen, 0);
    CBoxWidget* track = new CBoxWidget(RECT{108, 222, 193, 226}, 2, 0x203060, true);
    track->outlineColor = 0x6080C0;
    track->Attach(&screen, 0);
    // The knob's box is centred on x 108, the left end of the track, for value 0. It travels 84
    // pixels over 64 steps, so 48 moves it 48 * 84 / 64 = 63 pixels, to x 171.
    CSlider* slider = new CSlider(RECT{96, 212, 120, 236}, 64, 3, knob, 1, 84, true, true);
    slider->Attach(&screen, 30);
    slider->SetValue(48);
    // Nothing ties this number to the slider; it has to be changed together with the SetValue call
    // above.
    CNumberLabel* value = new CNumberLabel(48, RECT{0, 0, 0, 0}, 3, true, 0);
    value->SetFont(narrow);
    value->SetPosition(226, 224, 2, 1);
    value->Attach(&screen, 0);

    CBoxWidget* panel = new CBoxWidget(RECT{10, 250, 230, 300}, 1, 0x000000, true);
    panel->SetOpacity(96);
    panel->outlineColor = 0x6080C0;
    panel->Attach(&screen, 0);
    CImageButton* menuButton = new CImageButton(RECT{40, 268, 90, 282}, 3, menu, false, true, true);
    menuButton->Attach(&screen, 21);
    CImageButton* playButton = new CImageButton(RECT{150, 268, 200, 282}, 3, play, false, true, true);
    playButton->Attach(&screen, 22);

    // From here on the ticks are fixed, 50000 and then 50040, so the caret does not depend on how
    // fast the test runs.
    TestSetVirtualClock(true, 50000);

    screen.Frame(GetTickCount()); // the caret's first phase turns it on
    TestAdvanceClock(40);
    screen.Frame(GetTickCount());
    std::string path = WriteScratchPng(*backBuffer, "ui_demo_screen.png");
    // This only proves that the file was written and can be opened; the picture is checked through
    // the back buffer below.
    std::ifstream written(path, std::ios::binary);
    EXPECT_TRUE(written.good()) << path;

    // The Shift tap must change the layer without adding a character to the name.
    EXPECT_EQ(CWideString::Equals(name->GetText(), u"Astra"), true);
    EXPECT_TRUE(kb->IsShifted());
    // The edit field's focused border and the keyboard's black outlines.
    EXPECT_EQ(Pixel(*backBuffer, 44, 112), 0x808080u);
    // The keyboard's top left corner is black outline, and one pixel further in the key's grey
    // fill begins.
    EXPECT_EQ(Pixel(*backBuffer, 13, 140), 0x000000u);
    EXPECT_EQ(Pixel(*backBuffer, 14, 141), 0x808080u);
    // The knob of value 48 of 64 is centred 63 pixels along the track.
    RECT k = slider->GetBounds();
    EXPECT_EQ((k.left + k.right) / 2, 108 + 63);
    EXPECT_EQ(playButton->GetState(), 0);
}

} // namespace
