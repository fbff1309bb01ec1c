#include "ui/FrameTween.h"

#include "gd205/gd205.h"
#include "ui/Widget.h"

// The frames of a tween: the count asked for, or with less than 1 the whole
// strip, as many frames as the source width fits into the surface. A picture
// that failed to load has no strip: one frame then, rather than a division by
// zero on every update.
static int FramesOf(CWidget* widget, int frameCount)
{
    if (frameCount < 1)
    {
        frameCount = 0;
        CGapiSurface* surface = widget ? widget->GetSurface() : nullptr;
        RECT src = widget ? widget->GetSourceRect() : RECT{0, 0, 0, 0};
        int frameWidth = src.right - src.left;
        if (surface && frameWidth > 0)
            frameCount = static_cast<int>(surface->GetWidth()) / frameWidth;
    }
    return frameCount < 1 ? 1 : frameCount;
}

CFrameTween::CFrameTween(CWidget* widget_, bool detachAtEnd_, int duration_, int frameCount_,
                         FramePasses passes, bool pingPong_, bool reverse)
    : widget(widget_), forward(!reverse), frameCount(FramesOf(widget_, frameCount_)),
      currentFrame(0), repeatCount(passes.forever ? 1 : passes.count), repeatsDone(0),
      loopForever(passes.forever), pingPong(pingPong_), secondHalf(false), frameRate(0.0),
      detachAtEnd(detachAtEnd_)
{
    duration = duration_;
    if (duration > 0)
        frameRate = static_cast<double>(frameCount) / duration;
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
    // Where the frame cannot change (a single frame, or a pass of no time,
    // whose rate is 0) the end of the pass is still checked, or the tween
    // would never end.
    bool sameFrame = shown == currentFrame;
    if (sameFrame && frameCount > 1 && duration > 0)
        return;
    currentFrame = shown;

    if (StepPass(tick, e, pingPong, secondHalf, repeatsDone))
        forward = !forward;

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
