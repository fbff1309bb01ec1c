/*
 * Holds the state and default behaviour that drawn elements share: placement, colour key, opacity,
 * and membership in a screen's lists. Placement rests on two rectangles: anchor remembers the
 * point asked for, bounds the box that results from size and alignment. Code that changes the size
 * writes bounds first and then calls SetPosition with the stored anchor. Drawing does nothing
 * here; derived widgets override Draw and may use KeyFor and BlitPicture.
 */
#include "ui/Widget.h"

#include "app/Screen.h"
#include "gd205/gd205.h"
#include "ui/Clip.h"

CWidget::CWidget(const RECT& rect, int depth_, bool visible_, bool alphaMask_)
    : refCount(0), depth(depth_), id(0), angleChanged(false), angle(0), scaleChanged(false),
      scale(100), useColorKey(false), keyX(0), keyY(0), keyColor(COLORKEY_FROM_PIXEL),
      useOpacity(false), opacity(255), alphaMask(alphaMask_), visible(visible_), hAlign(0),
      vAlign(0), anchor(rect), bounds(rect), sourceRect{0, 0, rect.right - rect.left,
                                                        rect.bottom - rect.top},
      alphaSourceRect{0, 0, 0, 0}, initialRect(rect), screen(nullptr)
{
}

CWidget::~CWidget() = default;

RECT CWidget::GetSourceRect() { return sourceRect; }
RECT CWidget::GetBounds() { return bounds; }
RECT CWidget::GetInitialRect() { return initialRect; }
CGapiSurface* CWidget::GetSurface() { return nullptr; }
CScreen* CWidget::GetScreen() { return screen; }
void CWidget::SetSourceRect(const RECT&) {}

// Frames lie side by side along a strip, all as wide as the source
// rectangle; a widget without a picture ignores its SetSourceRect.
void CWidget::SetFrame(int n)
{
    // With a source width of 32, frame 2 covers 64 to 96; top and bottom stay as they are.
    LONG w = sourceRect.right - sourceRect.left;
    SetSourceRect(RECT{n * w, sourceRect.top, n * w + w, sourceRect.bottom});
}

void CWidget::Draw(CGapiSurface*) {}

void CWidget::SetColorKey(DWORD color)
{
    keyColor = color;
    useColorKey = true;
}

void CWidget::SetColorKeyFromPixel(int x, int y)
{
    keyX = x;
    keyY = y;
    // Also discards a colour stored earlier, so the pixel is read afresh by the next KeyFor.
    keyColor = COLORKEY_FROM_PIXEL;
    useColorKey = true;
}

void CWidget::SetOpacity(int value)
{
    // Values outside 0 to 255 are ignored and the former opacity stays.
    if (value >= 0 && value < 256)
    {
        opacity = value;
        useOpacity = true;
    }
}

static int AlignedStart(int point, int size, int align)
{
    switch (align)
    {
    case ALIGN_CENTER:
        // Half of an odd size rounds down: size 21 centred on 100 starts at 90.
        return point - (size >> 1);
    case ALIGN_FAR:
        return point - size;
    default:
        return point;
    }
}

void CWidget::SetPosition(int x, int y, int h, int v)
{
    hAlign = (h == ALIGN_CENTER || h == ALIGN_FAR) ? h : ALIGN_NEAR;
    vAlign = (v == ALIGN_CENTER || v == ALIGN_FAR) ? v : ALIGN_NEAR;
    // The size comes from the present bounds, so a new size has to be in place before the call.
    LONG w = Abs(bounds.right - bounds.left);
    LONG ht = Abs(bounds.bottom - bounds.top);
    int left = AlignedStart(x, w, hAlign);
    int top = AlignedStart(y, ht, vAlign);
    bounds = RECT{left, top, left + w, top + ht};
    // The left and top of anchor hold the point itself, not the corner of the box: centred on x =
    // 120 with width 40, bounds run from 100 to 140 while anchor.left is 120. Passing them back
    // with the same alignment therefore repeats the placement.
    anchor = RECT{x, y, x + w, y + ht};
}

bool CWidget::HitTest(int x, int y)
{
    return visible && x >= bounds.left && x < bounds.right && y >= bounds.top && y < bounds.bottom;
}

void CWidget::SetTransform(int, int) {}
void CWidget::ClearTransformFlags() {}

void CWidget::Attach(CScreen* target, int newId) { AttachWith(target, newId, nullptr); }

void CWidget::Detach() { DetachWith(nullptr); }

int CWidget::AddRef() { return ++refCount; }

int CWidget::Release(bool deleteAtZero)
{
    int left = --refCount;
    if (left == 0 && deleteAtZero)
        delete this;
    return left;
}

void CWidget::AttachWith(CScreen* target, int newId, CInputListener* listener)
{
    if (!target)
        return;
    screen = target;
    target->AddToDrawList(this);
    // An id of 0 means the widget is only drawn and joins neither the hit list nor the input
    // listeners.
    if (newId == 0)
        return;
    id = newId;
    if (listener)
        target->AddInputListener(listener);
    else
        target->AddToHitList(this);
}

void CWidget::DetachWith(CInputListener* listener)
{
    if (!screen)
        return;
    CScreen* owner = screen;
    // The lists may hold the last references. The extra one keeps the widget alive until screen
    // and id are cleared; the Release at the end may delete it, so nothing can follow that call.
    AddRef();
    owner->RemoveFromDrawList(this);
    if (listener)
        owner->RemoveInputListener(listener);
    else
        owner->RemoveFromHitList(this);
    screen = nullptr;
    id = 0;
    Release(true);
}

void CWidget::FitBoundsToSource()
{
    bounds.right = bounds.left + Abs(sourceRect.right - sourceRect.left);
    bounds.bottom = bounds.top + Abs(sourceRect.bottom - sourceRect.top);
    // The size has changed, so a centred or far-aligned box needs a new left and top.
    SetPosition(anchor.left, anchor.top, hAlign, vAlign);
}

DWORD CWidget::KeyFor(CGapiSurface* surface) const
{
    if (!useColorKey)
        return 0;
    return keyColor == COLORKEY_FROM_PIXEL ? surface->GetPixel(keyX, keyY) : keyColor;
}

void CWidget::BlitPicture(CGapiSurface* target, const ClippedDraw& c, CGapiSurface* surface,
                          const RECT& src, CGapiSurface* mask, const RECT& maskSrc, DWORD key)
{
    // The alpha mask takes precedence: a colour key is not used in that case, while opacity
    // applies either way.
    if (alphaMask)
        AlphaBlitClipped(target, c, surface, src, mask, maskSrc, useOpacity, opacity);
    else
        BlitClipped(target, c, surface, src, useColorKey, key, useOpacity, opacity);
}

bool CWidget::NextRedraw(DWORD, DWORD*) { return false; }
