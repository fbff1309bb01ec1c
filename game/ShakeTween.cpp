/*
 * Adds a sideways offset to two stored centres on each Update, a sine wave that shrinks to nothing
 * over the duration. When the time is up, Update calls Finish, which restores the centres and
 * drops the widget pointers, so a second call moves nothing.
 */
#include "game/ShakeTween.h"

#include <cmath>

#include "ui/Widget.h"

namespace
{
const double kTwoPi = 6.283185307;
}

CShakeTween::CShakeTween(CWidget* first, int x0, int y0, CWidget* second, int x1, int y1, int duration,
                         int amplitude, int swings)
    : m_targets{{first, x0, y0}, {second, x1, y1}}, m_amplitude(amplitude), m_swings(swings)
{
    this->duration = duration > 0 ? duration : 1;
}

CShakeTween::~CShakeTween() = default;

int CShakeTween::OffsetAt(int t) const
{
    if (t <= 0 || t >= duration)
        return 0;
    // With amplitude 10, 2 swings and a duration of 800, t = 100 gives phase 0.125 and sine 1, so
    // 10 * 0.875 = 8.75, rounded to 9.
    double phase = (double)t / duration;
    return (int)std::lround(m_amplitude * std::sin(kTwoPi * m_swings * phase) * (1.0 - phase));
}

void CShakeTween::Update(DWORD tick)
{
    int t = Elapsed(tick);
    if (t >= duration)
    {
        Finish();
        return;
    }
    int dx = OffsetAt(t);
    for (Target& target : m_targets)
        if (target.widget)
            target.widget->SetPosition(target.x + dx, target.y, ALIGN_CENTER, ALIGN_CENTER);
}

void CShakeTween::Finish()
{
    for (Target& target : m_targets)
    {
        if (target.widget)
            target.widget->SetPosition(target.x, target.y, ALIGN_CENTER, ALIGN_CENTER);
        target.widget = nullptr;
    }
    finished = true;
}
