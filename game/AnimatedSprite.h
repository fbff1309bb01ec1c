// CAnimatedSprite: a rotatable picture with its own frame animation, used for
// the selection ring, the rockets and the explosions.
#pragma once

#include "platform/wintypes.h"

class CScreen;
class CGapiSurface;
class CFrameTween;
class CRotatableImageWidget;

class CAnimatedSprite
{
public:
    // The frame size is (right - x) x (bottom - y); the centre goes to (x, y).
    // The picture (depth 20, masked) and its frame animation (frameCount
    // frames per pass of passDuration ms, looping or once) are attached to the
    // screen and started at once. After a single pass the picture is detached
    // with removeAtEnd, else it stays on its last frame.
    CAnimatedSprite(CScreen* screen, int x, int y, int right, int bottom, CGapiSurface* surface, int passDuration,
                    int frameCount, bool loop, bool removeAtEnd);
    CAnimatedSprite(const CAnimatedSprite&) = delete;
    CAnimatedSprite& operator=(const CAnimatedSprite&) = delete;

    // The sprite's own operations keep their order; the destructor follows them.
    // The picture's SetPosition (x, y, 1, 1).
    virtual void SetCentre(int x, int y);
    // The picture's SetFrame (0).
    virtual void ResetFrame();
    // Detaches the frame animation from the screen.
    virtual void StopAnimation();
    virtual ~CAnimatedSprite();

    // Detaches the picture from the screen (it is deleted then); the sprite
    // forgets it.
    void DetachPicture();

    // Whether its picture is still attached to the screen.
    bool IsShown() const;

    // Null once the picture has been detached by the sprite.
    CRotatableImageWidget* Picture() const { return m_picture; }
    CFrameTween* Animation() const { return m_animation; }

private:
    // The construction arguments are kept as the sprite's record even where
    // only the animation and the picture read them later.
    [[maybe_unused]] CScreen* m_screen;
    CFrameTween* m_animation;
    CRotatableImageWidget* m_picture;
    [[maybe_unused]] int m_passDuration;
    [[maybe_unused]] int m_frameCount;
    [[maybe_unused]] bool m_loop;
    [[maybe_unused]] bool m_removeAtEnd;
    [[maybe_unused]] CGapiSurface* m_surface;
    RECT m_rect;
};
