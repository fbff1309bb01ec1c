#include "ui/ImageButton.h"

#include "app/Screen.h"

CImageButton::CImageButton(const RECT& rect, int depth_, CGapiSurface* surface_, bool toggle_,
                           bool visible_, bool alphaMask_)
    : CImageWidget(rect, depth_, surface_, visible_, alphaMask_), toggle(toggle_), pressed(false),
      state(0)
{
}

CImageButton::~CImageButton() = default;

bool CImageButton::HitTest(int x, int y)
{
    if (!visible)
        return false;
    RECT ink = InkBounds();
    return x >= ink.left && x < ink.right && y >= ink.top && y < ink.bottom;
}

void CImageButton::Attach(CScreen* target, int newId) { AttachWith(target, newId, this); }

void CImageButton::Detach() { DetachWith(this); }

void CImageButton::SetState(int s)
{
    state = s;
    SetFrame(s);
}

bool CImageButton::OnInput(InputEvent event)
{
    bool h = HitTest(event.x, event.y);
    if (toggle)
    {
        if (event.type == INPUT_STYLUS_DOWN && h && screen)
        {
            SetState(1 - state);
            screen->OnWidgetPressed(this, event.x, event.y); // may delete this button
        }
        return h;
    }
    switch (event.type)
    {
    case INPUT_STYLUS_DOWN:
        if (h)
        {
            pressed = true;
            SetState(1);
        }
        break;
    case INPUT_STYLUS_UP:
    {
        // The button is back at rest before it reports: the handler may
        // switch screens or detach it, which deletes it, so nothing of it is
        // touched after the call.
        bool report = pressed && h && screen;
        pressed = false;
        SetState(0);
        if (report)
            screen->OnWidgetPressed(this, event.x, event.y);
        return h;
    }
    case INPUT_STYLUS_MOVE:
        if (pressed)
            SetState(h ? 1 : 0);
        break;
    default:
        break;
    }
    return h;
}
