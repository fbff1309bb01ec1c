/*
 * Plays the bonus pop-up in three stages: a fade-in that the constructor waits for, a shrink by
 * one step per Update, and a straight flight to the end point, where the picture is hidden.
 * ShowBonusPopup attaches and starts the tween only after construction, so the wait is not part of
 * its running time. The update that ends the shrink also begins the flight.
 */
#include "game/BonusPopupTween.h"

#include "app/Screen.h"
#include "support/Helpers.h"
#include "ui/FadeTween.h"
#include "ui/ResourceCache.h"
#include "ui/RotatableImageWidget.h"

namespace
{
const int kBonusPicture = 222;
}

CBonusPopupTween::CBonusPopupTween(CScreen* screen, CRotatableImageWidget* picture, int x0, int y0, int x1, int y1)
    : owner(screen),
      picture(picture),
      x0(x0),
      y0(y0),
      x1(x1),
      y1(y1),
      scaleCounter(100),
      growth(0.2f),
      shrinking(true),
      moving(false),
      shrinkTime(0)
{
    duration = 1;
    picture->SetPosition(x0, y0, ALIGN_CENTER, ALIGN_CENTER);
    CFadeTween* fade = new CFadeTween(picture, 600, 0, 110, 1, false);
    fade->Attach(screen, 0);
    fade->Start(GetTicks());
    // The 700 ms outlast the 600 ms fade, so it has run out before the shrink begins.
    if (screen)
        screen->RunFor(700, false, false, true);
    picture->SetOpacity(110);
}

CBonusPopupTween::~CBonusPopupTween() = default;

void CBonusPopupTween::Update(DWORD tick)
{
    if (!moving)
    {
        shrinkTime = Elapsed(tick);
        if (shrinking)
        {
            scaleCounter -= 10;
            int scale = (int)((float)shrinkTime * growth * 0.01f + (float)scaleCounter);
            picture->SetTransform(0, scale);
        }
    }
    if (scaleCounter < 11)
    {
        shrinking = false;
        moving = true;
        // shrinkTime stays at the last shrinking update, so t begins at 0. From (116, 142) to (70,
        // 9), t = 50 gives (93, 76), and t = 100 ends the flight.
        int t = Elapsed(tick) - shrinkTime;
        int y = y0 + (y1 - y0) * t / 100;
        int x = x0 + (x1 - x0) * t / 100;
        if (y1 < y || x1 < x)
            picture->SetPosition(x, y, picture->hAlign, picture->vAlign);
        else
        {
            picture->SetPosition(x1, y1, ALIGN_CENTER, ALIGN_CENTER);
            Finish();
        }
    }
}

void CBonusPopupTween::Finish()
{
    finished = true;
    picture->SetVisible(false);
}

void ShowBonusPopup(CScreen* screen)
{
    CGapiSurface* surface = GetImageSurface(kBonusPicture, u"GIF", false, 100);
    CRotatableImageWidget* picture = new CRotatableImageWidget(RECT{0, 0, 215, 125}, 1000, surface, true, false);
    picture->SetColorKeyFromPixel(0, 0);
    picture->SetOpacity(0);
    picture->Attach(screen, 0);
    CBonusPopupTween* popup = new CBonusPopupTween(screen, picture, 116, 142, 70, 9);
    popup->Attach(screen, 0);
    popup->Start(GetTicks());
}
