#include "game/AnimatedSprite.h"

#include "app/Screen.h"
#include "support/Helpers.h"
#include "ui/FrameTween.h"
#include "ui/RotatableImageWidget.h"

CAnimatedSprite::CAnimatedSprite(CScreen* screen, int x, int y, int right, int bottom, CGapiSurface* surface,
                                 int passDuration, int frameCount, bool loop, bool removeAtEnd)
    : m_screen(screen),
      m_animation(nullptr),
      m_picture(nullptr),
      m_passDuration(passDuration),
      m_frameCount(frameCount),
      m_loop(loop),
      m_removeAtEnd(removeAtEnd),
      m_surface(surface),
      m_rect{x, y, right, bottom}
{
    // The sprite keeps a reference of its own on its picture and animation:
    // either may leave the screen's lists by itself (the end of a single
    // pass), and the sprite must never point at something deleted.
    m_picture = new CRotatableImageWidget(m_rect, 20, surface, true, true);
    m_picture->AddRef();
    m_picture->SetPosition(x, y, ALIGN_CENTER, ALIGN_CENTER);
    m_picture->Attach(screen, 0);

    m_animation = new CFrameTween(m_picture, removeAtEnd, passDuration, frameCount,
                                  loop ? FramePasses::Forever() : FramePasses::Times(1), false, false);
    m_animation->AddRef();
    m_animation->Attach(screen, 0);
    m_animation->Start(GetTicks());
}

CAnimatedSprite::~CAnimatedSprite()
{
    StopAnimation();
    if (m_animation)
        m_animation->Release();
    DetachPicture();
}

void CAnimatedSprite::SetCentre(int x, int y)
{
    if (m_picture)
        m_picture->SetPosition(x, y, ALIGN_CENTER, ALIGN_CENTER);
}

void CAnimatedSprite::ResetFrame()
{
    if (m_picture)
        m_picture->SetFrame(0);
}

void CAnimatedSprite::StopAnimation()
{
    if (m_animation)
        m_animation->Detach();
}

void CAnimatedSprite::DetachPicture()
{
    if (!m_picture)
        return;
    m_picture->Detach();
    m_picture->Release();
    m_picture = nullptr;
}

bool CAnimatedSprite::IsShown() const { return m_picture && m_picture->GetScreen() != nullptr; }
