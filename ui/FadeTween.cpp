/*
 * Computes the opacity afresh from the elapsed time on each update, so uneven frame times do not
 * add up to an error, and swaps the end values when StepPass reports a turn.
 */
#include "ui/FadeTween.h"

#include "ui/Widget.h"

#include <utility>

CFadeTween::CFadeTween(CWidget* widget_, int duration_, int from_, int to_, int repeatCount_,
                       bool pingPong_)
    : widget(widget_), from(from_), to(to_), repeatCount(repeatCount_), repeatsDone(0),
      pingPong(pingPong_), secondHalf(false), rate(0.0), direction(to_ < from_ ? -1 : 1)
{
    duration = duration_;
    // A ping-pong covers the distance in half the duration: 0 to 255 in 1000 ms gives a rate of
    // 0.51, so 250 ms shows 127.
    int span = pingPong ? duration / 2 : duration;
    int distance = to - from < 0 ? from - to : to - from;
    // A span of 0 keeps the rate at 0 instead of dividing by it.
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

    if (StepPass(tick, e, pingPong, secondHalf, repeatsDone))
    {
        // After the turn the value runs back at the same rate.
        std::swap(from, to);
        direction = -direction;
    }
    if (repeatsDone >= repeatCount)
        finished = true;
}

void CFadeTween::Finish()
{
    if (widget)
        widget->SetOpacity(to);
}
