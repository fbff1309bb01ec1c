// CShakeTween: shakes up to two widgets from side to side around their
// centres, less and less, and puts them back where they were; the cue of a
// move that cannot be made.
#pragma once

#include "ui/Tween.h"

class CWidget;

class CShakeTween : public CTween
{
public:
    // Each widget (or null) with the centre it goes back to. The caller
    // attaches and starts it.
    CShakeTween(CWidget* first, int x0, int y0, CWidget* second, int x1, int y1, int duration, int amplitude,
                int swings);
    ~CShakeTween() override;

    void Update(DWORD tick) override;
    // Puts the widgets back at their centres, once, and forgets them.
    void Finish() override;

    // The sideways offset at t ms into the shake.
    int OffsetAt(int t) const;

private:
    struct Target
    {
        CWidget* widget;
        int x, y;
    };
    Target m_targets[2];
    int m_amplitude;
    int m_swings;
};
