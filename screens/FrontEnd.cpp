#include "screens/FrontEnd.h"

#include "app/FirstScreen.h"
#include "gd205/CGapiBitmapFont.h"
#include "gd205/CGapiSurface.h"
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
                                int menuId, int playId)
{
    CImageWidget* background = new CImageWidget(RECT{0, 0, 240, 320}, 0,
                                                GetImage(IMAGE_FRONT_BACKGROUND, u"JPEG"), true, false);
    background->Attach(screen, 0);

    CBoxWidget* menu = new CBoxWidget(menuZone, 2, HOT_ZONE_FILL, true);
    menu->SetOpacity(0);
    menu->Attach(screen, menuId);
    CBoxWidget* play = new CBoxWidget(playZone, 2, HOT_ZONE_FILL, true);
    play->SetOpacity(0);
    play->Attach(screen, playId);

    CImageWidget* menuCaption = new CImageWidget(RECT{5, captionTop, 55, captionTop + 14}, 1,
                                                 GetImage(IMAGE_CAPTION_MENU, u"GIF"), true, true);
    menuCaption->Attach(screen, 0);
    CImageWidget* playCaption = new CImageWidget(RECT{180, captionTop, 230, captionTop + 14}, 1,
                                                 GetImage(IMAGE_CAPTION_PLAY, u"GIF"), true, true);
    playCaption->Attach(screen, 0);
}
