#include "ui/Widget.h"

#include "app/Screen.h"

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
void CWidget::SetFrame(int) {}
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
    keyColor = COLORKEY_FROM_PIXEL;
    useColorKey = true;
}

void CWidget::SetOpacity(int value)
{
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
    int w = bounds.right - bounds.left;
    int ht = bounds.bottom - bounds.top;
    if (w < 0)
        w = -w;
    if (ht < 0)
        ht = -ht;
    int left = AlignedStart(x, w, hAlign);
    int top = AlignedStart(y, ht, vAlign);
    bounds = RECT{left, top, left + w, top + ht};
    anchor = RECT{x, y, x + w, y + ht};
}

bool CWidget::HitTest(int x, int y)
{
    return visible && x >= bounds.left && x < bounds.right && y >= bounds.top && y < bounds.bottom;
}

void CWidget::SetTransform(int, int) {}
void CWidget::ClearTransformFlags() {}

void CWidget::Attach(CScreen* target, int newId)
{
    if (!target)
        return;
    screen = target;
    target->AddToDrawList(this);
    if (newId != 0)
    {
        id = newId;
        target->AddToHitList(this);
    }
}

void CWidget::Detach()
{
    if (!screen)
        return;
    CScreen* owner = screen;
    AddRef();
    owner->RemoveFromDrawList(this);
    owner->RemoveFromHitList(this);
    screen = nullptr;
    id = 0;
    Release(true);
}

int CWidget::AddRef() { return ++refCount; }

int CWidget::Release(bool deleteAtZero)
{
    int left = --refCount;
    if (left == 0 && deleteAtZero)
        delete this;
    return left;
}

void CWidget::AttachAsListener(CScreen* target, int newId, CInputListener* listener)
{
    if (!target)
        return;
    screen = target;
    target->AddToDrawList(this);
    if (newId != 0)
    {
        id = newId;
        target->AddInputListener(listener);
    }
}

void CWidget::DetachAsListener(CInputListener* listener)
{
    if (!screen)
        return;
    CScreen* owner = screen;
    AddRef();
    owner->RemoveFromDrawList(this);
    owner->RemoveInputListener(listener);
    screen = nullptr;
    id = 0;
    Release(true);
}

bool CWidget::NextRedraw(DWORD, DWORD*) { return false; }
