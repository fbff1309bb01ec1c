#include "ui/FadeTween.h"

#include "ui/Widget.h"

#include <utility>

CFadeTween::CFadeTween(CWidget* widget_, int duration_, int from_, int to_, int repeatCount_,
                       bool pingPong_)
    : widget(widget_), from(from_), to(to_), repeatCount(repeatCount_), repeatsDone(0),
      pingPong(pingPong_), secondHalf(false), rate(0.0), direction(to_ < from_ ? -1 : 1)
{
    duration = duration_;
    int span = pingPong ? duration / 2 : duration;
    int distance = to - from < 0 ? from - to : to - from;
    if (span > 0)
        rate = static_cast<double>(distance) / span;
}

void CFadeTween::Update(DWORD tick)
{
    int e = Elapsed(tick);
    int v = from + static_cast<int>(static_cast<double>(direction * e) * rate);
    if (v < 0)
        v = 0;
    if (v > 255)
        v = 255;
    if (widget)
        widget->SetOpacity(v);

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
            std::swap(from, to);
            direction = -direction;
            secondHalf = true;
            startTick = tick;
        }
        else if (e >= duration)
        {
            std::swap(from, to);
            direction = -direction;
            secondHalf = false;
            ++repeatsDone;
            startTick = tick;
        }
    }
    if (repeatsDone >= repeatCount)
        finished = true;
}

void CFadeTween::Finish()
{
    if (widget)
        widget->SetOpacity(to);
}
