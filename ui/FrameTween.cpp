#include "ui/FrameTween.h"

#include "gd205/gd205.h"
#include "ui/Widget.h"

CFrameTween::CFrameTween(CWidget* widget_, bool detachAtEnd_, int duration_, int frameCount_,
                         bool loopForever_, bool pingPong_, bool reverse)
    : repeatCount(1), loopForever(loopForever_)
{
    Init(widget_, detachAtEnd_, duration_, frameCount_, pingPong_, reverse);
}

CFrameTween::CFrameTween(CWidget* widget_, bool detachAtEnd_, int duration_, int frameCount_,
                         int repeatCount_, bool pingPong_, bool reverse)
    : repeatCount(repeatCount_), loopForever(false)
{
    Init(widget_, detachAtEnd_, duration_, frameCount_, pingPong_, reverse);
}

void CFrameTween::Init(CWidget* widget_, bool detachAtEnd_, int duration_, int frameCount_,
                       bool pingPong_, bool reverse)
{
    widget = widget_;
    detachAtEnd = detachAtEnd_;
    duration = duration_;
    forward = !reverse;
    currentFrame = 0;
    repeatsDone = 0;
    pingPong = pingPong_;
    secondHalf = false;
    if (frameCount_ < 1)
    {
        // The whole strip: as many frames as the source width fits into it.
        frameCount_ = 0;
        CGapiSurface* surface = widget ? widget->GetSurface() : nullptr;
        RECT src = widget ? widget->GetSourceRect() : RECT{0, 0, 0, 0};
        int frameWidth = src.right - src.left;
        if (surface && frameWidth > 0)
            frameCount_ = static_cast<int>(surface->GetWidth()) / frameWidth;
    }
    // A picture that failed to load has no strip; keep one frame rather than
    // dividing by zero on every update.
    frameCount = frameCount_ < 1 ? 1 : frameCount_;
    frameRate = duration > 0 ? static_cast<double>(frameCount) / duration : 0.0;
    if (pingPong)
        frameRate *= 2.0;
}

void CFrameTween::Update(DWORD tick)
{
    int e = Elapsed(tick);
    int p = static_cast<int>(frameRate * e);
    int f = p % frameCount;
    if (f < 0)
        f += frameCount;
    int shown = forward ? f : frameCount - 1 - f;
    // Nothing to do while the frame stays the same. The frame as shown (after
    // reversing) is compared, so a reversed animation starts on its last frame.
    // A single frame never changes: there the end of the pass is still checked,
    // or a one-frame animation played once would never end.
    bool sameFrame = shown == currentFrame;
    if (sameFrame && frameCount > 1)
        return;
    currentFrame = shown;

    if (!pingPong)
    {
        if (e >= duration)
        {
            ++repeatsDone;
            startTick = tick;
        }
    }
    else
    {
        int h = duration / 2;
        if (e >= h && !secondHalf)
        {
            secondHalf = true;
            forward = !forward;
            startTick = tick;
        }
        else if (e >= duration)
        {
            secondHalf = false;
            ++repeatsDone;
            forward = !forward;
            startTick = tick;
        }
    }

    if (repeatsDone < repeatCount || loopForever)
    {
        if (widget && !sameFrame)
            widget->SetFrame(currentFrame);
        return;
    }
    finished = true;
    if (detachAtEnd)
    {
        CWidget* target = widget;
        widget = nullptr;
        if (target)
            target->Detach();
        Detach(); // may delete this tween: nothing may follow
    }
}

DWORD CFrameTween::NextUpdate(DWORD tick)
{
    // Update changes nothing until the frame shown changes (the end of a pass
    // falls on such a change). A single frame is looked at every time.
    const int e = Elapsed(tick);
    if (!started || frameCount <= 1 || frameRate <= 0.0 || e < 0)
        return tick;
    const int p = static_cast<int>(frameRate * e);
    int f = p % frameCount;
    if ((forward ? f : frameCount - 1 - f) != currentFrame)
        return tick;
    // The first elapsed time at which the strip moves on, as Update counts it.
    int next = static_cast<int>((p + 1) / frameRate);
    if (next <= e)
        next = e + 1;
    while (static_cast<int>(frameRate * next) <= p)
        ++next;
    while (next - 1 > e && static_cast<int>(frameRate * (next - 1)) > p)
        --next;
    return startTick + static_cast<DWORD>(next);
}

void CFrameTween::Finish()
{
    if (detachAtEnd)
    {
        currentFrame = frameCount - 1;
        CWidget* target = widget;
        widget = nullptr;
        if (target)
            target->Detach();
        return;
    }
    currentFrame = forward ? frameCount - 1 : 0;
    if (widget)
        widget->SetFrame(currentFrame);
}
