/*
 * Converts between a value and the place of a knob, in both directions. SetValue computes an
 * offset in pixels from the value, DragTo computes the value from the stylus, and both hand the
 * offset to PlaceKnob, which counts it from origin, the knob's centre at value 0. OnInput starts a
 * drag inside hitRect, follows it anywhere and tells the screen after the value is updated.
 */
#include "ui/Slider.h"

#include "app/Screen.h"

CSlider::CSlider(const RECT& rect, unsigned maximum_, int depth_, CGapiSurface* surface_,
                 int horizontal_, int trackLength_, bool visible_, bool alphaMask_)
    : CImageWidget(rect, depth_, surface_, visible_, alphaMask_), horizontal(horizontal_),
      dragging(false), maximum(maximum_), value(0), trackLength(0),
      origin{(rect.left + rect.right) >> 1, (rect.top + rect.bottom) >> 1}, hitRect(rect)
{
    // The value is already 0 here, so this call also places the knob through SetValue.
    SetTrackLength(trackLength_);
    SetPosition(origin.x, origin.y, ALIGN_CENTER, ALIGN_CENTER);
}

CSlider::~CSlider() = default;

void CSlider::PlaceKnob(int offset)
{
    if (horizontal)
        SetPosition(origin.x + offset, origin.y, ALIGN_CENTER, ALIGN_CENTER);
    else
        SetPosition(origin.x, origin.y + offset, ALIGN_CENTER, ALIGN_CENTER);
}

void CSlider::SetValue(unsigned v)
{
    // A value above the maximum is ignored, not clamped. Otherwise 3 of 10 on a track of 200 gives
    // 30 percent, an offset of 60; a maximum of 0 skips the division.
    if (v > maximum)
        return;
    value = v;
    int offset = 0;
    if (maximum > 0)
        offset = static_cast<int>((static_cast<double>(v) * 100 / maximum) * trackLength * 0.01);
    PlaceKnob(offset);
}

unsigned CSlider::GetValue() { return value; }

void CSlider::SetTrackLength(int length)
{
    trackLength = length;
    // The construction rectangle, lengthened along the slider's axis, less
    // the knob picture's transparent margin: the stretch the knob is drawn on.
    RECT ink = InkBounds();
    // Starts from the construction rectangle each time, so repeated calls do not add up. The
    // margins are differences between ink and bounds, so the knob's present place does not matter.
    hitRect = initialRect;
    if (horizontal)
        hitRect.right = initialRect.right + length;
    else
        hitRect.bottom = initialRect.bottom + length;
    hitRect.left += ink.left - bounds.left;
    hitRect.top += ink.top - bounds.top;
    hitRect.right -= bounds.right - ink.right;
    hitRect.bottom -= bounds.bottom - ink.bottom;
    if (value <= maximum)
        SetValue(value);
}

void CSlider::DragTo(int x, int y)
{
    // Signed: a stylus left of (or above) the window arrives negative and
    // must hold the knob at the near end.
    int pos = horizontal ? x : y;
    int start = horizontal ? origin.x : origin.y;
    int d;
    if (pos <= start)
        d = 0;
    else if (pos >= start + trackLength)
        d = trackLength;
    else
        d = pos - start;

    // The track is cut into maximum + 1 equal bands. With maximum 4 and length 100, d = 45 gives
    // 2.25 and so value 2; the far end gives 5 and is capped at 4. The knob stays at 45, though
    // SetValue(2) would put it at 50.
    double share = trackLength > 0 ? d * 100.0 / trackLength : 0.0;
    double v = share * (static_cast<double>(maximum) + 1.0) * 0.01;
    unsigned newValue = v >= static_cast<double>(maximum) ? maximum : static_cast<unsigned>(v);
    value = newValue;
    PlaceKnob(d);
}

bool CSlider::HitTest(int x, int y)
{
    return visible && x >= hitRect.left && x < hitRect.right && y >= hitRect.top &&
           y < hitRect.bottom;
}

void CSlider::Attach(CScreen* target, int newId) { AttachWith(target, newId, this); }

// Has to name the same listener as Attach: the input list holds no reference, so an entry left
// there could outlive the slider.
void CSlider::Detach() { DetachWith(this); }

bool CSlider::OnInput(InputEvent event)
{
    bool h = HitTest(event.x, event.y);
    bool changed = false;
    switch (event.type)
    {
    case INPUT_STYLUS_DOWN:
        if (h)
        {
            dragging = true;
            DragTo(event.x, event.y);
            changed = true;
        }
        break;
    case INPUT_STYLUS_UP:
        // A release outside hitRect ends the drag but keeps the value of the last move.
        if (h && dragging)
        {
            DragTo(event.x, event.y);
            changed = true;
        }
        dragging = false;
        break;
    case INPUT_STYLUS_MOVE:
        if (dragging)
        {
            DragTo(event.x, event.y);
            changed = true;
        }
        break;
    default:
        break;
    }
    if (changed && screen)
    {
        screen->OnWidgetPressed(this, event.x, event.y);
        return true;
    }
    return false;
}
