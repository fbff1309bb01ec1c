/*
 * Gives front-end screens their common pieces: cached pictures and fonts, letter-spaced text, the
 * MENU and PLAY buttons, and scrolling by key and wheel. A screen calls Set on CSliderScroll once
 * its widgets exist, then passes it keys and wheel turns. These become a target pixel row, then a
 * slider value from 0 to 100, which reaches the screen through OnWidgetPressed, so keys and
 * dragging share one path. CScreenResources only notes ids; ReleaseAll hands them back to the
 * caches.
 */
#include "screens/FrontEnd.h"

#include "app/FirstScreen.h"
#include "gd205/CGapiBitmapFont.h"
#include "gd205/CGapiSurface.h"
#include "platform/windows.h"
#include "app/Screen.h"
#include "ui/Slider.h"
#include "ui/Widget.h"
#include "sound/Sample.h"
#include "ui/BoxWidget.h"
#include "ui/ImageWidget.h"
#include "ui/ResourceCache.h"

void PlayClick()
{
    if (g_soundOn && g_clickSound)
        g_clickSound->Play(false);
}

CGapiSurface* GetImage(int id, const WCHAR* type)
{
    return GetImageSurface(id, type, false, 100);
}

CGapiBitmapFont* GetFont(int id)
{
    return GetBitmapFont(id, u"GIF", COLORKEY_FROM_PIXEL, nullptr);
}

void CScreenResources::ReleaseAll()
{
    // An id noted twice is released twice. The Clear calls below make a second ReleaseAll do
    // nothing.
    for (int i = m_images.Count() - 1; i >= 0; i--)
        ReleaseImageSurface(m_images[i]);
    for (int i = m_fonts.Count() - 1; i >= 0; i--)
        ReleaseBitmapFont(m_fonts[i]);
    m_images.Clear();
    m_fonts.Clear();
}

int SpacedTextWidth(const WCHAR* text, CGapiBitmapFont* font, int spacing)
{
    int count = 0;
    while (text[count])
        count++;
    // Gaps lie only between characters: three letters of 8 pixels with spacing 2 give 24 + 4 = 28.
    return (int)font->GetStringWidth(text) + spacing * (count - 1);
}

int DrawSpacedText(CGapiSurface* target, int x, int y, const WCHAR* text, CGapiBitmapFont* font,
                   int spacing, int hAlign, int vAlign, int maxRight)
{
    if (!target || !font || !text)
        return 0;
    int count = 0;
    while (text[count])
        count++;
    int width = SpacedTextWidth(text, font, spacing);
    int left = hAlign == 1 ? x - (width >> 1) : x;
    int top = vAlign == 1 ? y - ((int)font->GetHeight() >> 1) : y;

    WCHAR one[2] = {0, 0};
    int at = left;
    for (int i = 0; i < count; i++)
    {
        int advance = (int)font->GetCharWidth(text[i]);
        // A character may end exactly at maxRight. The first that would pass it ends the loop, yet
        // the value returned is still the width of the whole text.
        if (at + advance > maxRight)
            break;
        one[0] = text[i];
        target->DrawTextW(at, top, one, font, GDDRAWTEXT_LEFT);
        at += advance + spacing;
    }
    return width;
}

CWideString UnsignedText(DWORD n)
{
    // The largest 32-bit value, 4294967295, needs ten digits and the terminator, so twelve places
    // suffice. Digits are filled in from the end, and the do-while lets 0 give one digit.
    WCHAR digits[12];
    int at = 11;
    digits[at] = 0;
    do
    {
        digits[--at] = (WCHAR)(u'0' + n % 10);
        n /= 10;
    } while (n);
    return CWideString(digits + at);
}

void AttachBackgroundAndButtons(CScreen* screen, const RECT& menuZone, const RECT& playZone, LONG captionTop,
                                int menuId, int playId, CWidget** menuButton, CWidget** playButton)
{
    CImageWidget* background = new CImageWidget(RECT{0, 0, 240, 320}, 0,
                                                GetImage(IMAGE_FRONT_BACKGROUND, u"JPEG"), true, false);
    background->Attach(screen, 0);

    // Opacity 0 hides the box while it still takes taps. Only the two zones carry the caller's
    // ids; the pictures get 0.
    CBoxWidget* menu = new CBoxWidget(menuZone, 2, HOT_ZONE_FILL, true);
    menu->SetOpacity(0);
    menu->Attach(screen, menuId);
    CBoxWidget* play = new CBoxWidget(playZone, 2, HOT_ZONE_FILL, true);
    play->SetOpacity(0);
    play->Attach(screen, playId);
    if (menuButton)
        *menuButton = menu;
    if (playButton)
        *playButton = play;

    CImageWidget* menuCaption = new CImageWidget(RECT{5, captionTop, 55, captionTop + 14}, 1,
                                                 GetImage(IMAGE_CAPTION_MENU, u"GIF"), true, true);
    menuCaption->Attach(screen, 0);
    CImageWidget* playCaption = new CImageWidget(RECT{180, captionTop, 230, captionTop + 14}, 1,
                                                 GetImage(IMAGE_CAPTION_PLAY, u"GIF"), true, true);
    playCaption->Attach(screen, 0);
}

bool PressFrontEndButton(CScreen* screen, int action, CWidget* menuButton, CWidget* playButton)
{
    switch (action)
    {
    case FRONT_END_KEY_MENU:
        screen->TapByKeyOn(menuButton);
        return true;
    case FRONT_END_KEY_PLAY:
        screen->TapByKeyOn(playButton);
        return true;
    default:
        return false;
    }
}

void CSliderScroll::Set(CScreen* screen, CSlider* slider, CWidget* content, int contentHeight, int windowHeight,
                        int lineHeight, const RECT& wheelZone)
{
    m_screen = screen;
    m_slider = slider;
    m_content = content;
    m_wheelZone = wheelZone;
    // 0 when everything fits, which makes ScrollBy return before it divides by m_range.
    m_range = contentHeight > windowHeight ? contentHeight - windowHeight : 0;
    m_window = windowHeight;
    m_line = lineHeight > 0 ? lineHeight : 1;
    m_wheelRest = 0;
}

bool CSliderScroll::OnKey(DWORD virtualKey)
{
    switch (virtualKey)
    {
    case VK_UP:
        ScrollBy(-m_line);
        return true;
    case VK_DOWN:
        ScrollBy(m_line);
        return true;
    case VK_PRIOR:
        ScrollBy(-(m_window > 2 * m_line ? m_window - m_line : m_line));
        return true;
    case VK_NEXT:
        ScrollBy(m_window > 2 * m_line ? m_window - m_line : m_line);
        return true;
    case VK_HOME:
        ScrollToValue(0);
        return true;
    case VK_END:
        ScrollToValue(100);
        return true;
    default:
        return false;
    }
}

void CSliderScroll::OnWheel(int x, int y, int delta)
{
    if (x < m_wheelZone.left || x >= m_wheelZone.right || y < m_wheelZone.top || y >= m_wheelZone.bottom)
        return;
    // Division truncates towards zero, so the rest keeps its sign: three deltas of 50 make one
    // notch of 120 and leave 30.
    m_wheelRest += delta;
    int notches = m_wheelRest / WHEEL_DELTA;
    m_wheelRest -= notches * WHEEL_DELTA;
    // Turning away from the user shows what lies above.
    if (notches)
        ScrollBy(-notches * m_line);
}

void CSliderScroll::ScrollBy(int pixels)
{
    if (!m_slider || !m_content || m_range <= 0 || pixels == 0)
        return;
    int target = m_content->GetSourceRect().top + pixels;
    if (target < 0)
        target = 0;
    if (target > m_range)
        target = m_range;
    // Down: the first slider value whose window starts at the target or
    // below it; up: the last that starts at it or above (the screens
    // truncate range x value / 100).
    long long scaled = (long long)target * 100;
    // With range 300 and target 20, down gives 2299 / 300 = 7, a top of 21; up gives 2000 / 300 =
    // 6, a top of 18.
    unsigned value = (unsigned)(pixels > 0 ? (scaled + m_range - 1) / m_range : scaled / m_range);
    if (value > 100)
        value = 100;
    unsigned now = m_slider->GetValue();
    if (value == now)
    {
        // A step that rounds to the current value still moves the slider by one, unless it already
        // stands at that end.
        if (pixels > 0 && now < 100)
            value = now + 1;
        else if (pixels < 0 && now > 0)
            value = now - 1;
        else
            return;
    }
    ScrollToValue(value);
}

void CSliderScroll::ScrollToValue(unsigned value)
{
    if (!m_slider || !m_screen || m_slider->GetValue() == value)
        return;
    // The value must be set before the press is reported, since the screen reads the slider when
    // it handles the press.
    m_slider->SetValue(value);
    RECT knob = m_slider->GetBounds();
    m_screen->OnWidgetPressed(m_slider, (knob.left + knob.right) / 2, (knob.top + knob.bottom) / 2);
}
