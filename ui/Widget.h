// Base class of everything drawn on a screen.
//
// A widget is a rectangle of the 240 x 320 back buffer with a depth, a
// visibility flag, an alignment anchor, an optional colour key and an opacity.
// Screens hold widgets in their lists through reference counts: Attach puts a
// widget into the lists of a screen, Detach takes it out again, and the widget
// deletes itself when the last list lets go.
#pragma once

#include "platform/wintypes.h"
#include "ui/ResourceCache.h"

class CGapiSurface;
class CScreen;
struct ClippedDraw;
struct InputEvent;

// Receives the screen's raw input events before the screen's own handlers.
// Returns true when the event was taken; later listeners do not see it then.
class CInputListener
{
  public:
    virtual bool OnInput(InputEvent event) = 0;

  protected:
    ~CInputListener() = default;
};

class CWidget
{
  public:
    CWidget(const RECT& rect, int depth, bool visible, bool alphaMask);
    virtual ~CWidget();
    CWidget(const CWidget&) = delete;
    CWidget& operator=(const CWidget&) = delete;

    // Virtual operations, in slot order.
    virtual RECT GetSourceRect();
    virtual RECT GetBounds();
    virtual RECT GetInitialRect();
    virtual CGapiSurface* GetSurface();
    virtual CScreen* GetScreen();
    virtual void SetSourceRect(const RECT& rect);
    virtual void SetFrame(int n);
    virtual void Draw(CGapiSurface* target);
    virtual void SetColorKey(DWORD color);
    virtual void SetColorKeyFromPixel(int x, int y);
    virtual void SetOpacity(int opacity);
    virtual void SetPosition(int x, int y, int hAlign, int vAlign);
    virtual bool HitTest(int x, int y);
    virtual void SetTransform(int angle, int scale);
    virtual void ClearTransformFlags();
    virtual void Attach(CScreen* screen, int id);
    virtual void Detach();
    // A widget whose drawing changes with time alone: true and *due, the
    // first tick at which it draws differently, given the frame drawn at
    // tick (tick itself: the next frame). Here: never.
    virtual bool NextRedraw(DWORD tick, DWORD* due);

    // Reference counting: one reference per screen list holding the widget.
    // Release drops one; with deleteAtZero the widget deletes itself when
    // the last one goes. Both return the count after the change.
    int AddRef();
    int Release(bool deleteAtZero = true);

    int GetId() const { return id; }
    int GetDepth() const { return depth; }
    bool IsVisible() const { return visible; }
    void SetVisible(bool show) { visible = show; }

    // Fields, in order.
    int refCount;
    int depth;
    int id;
    bool angleChanged;
    int angle;
    bool scaleChanged;
    int scale;
    bool useColorKey;
    int keyX;
    int keyY;
    DWORD keyColor;
    bool useOpacity;
    int opacity;
    bool alphaMask;
    bool visible;
    int hAlign;
    int vAlign;
    RECT anchor;
    RECT bounds;
    RECT sourceRect;
    RECT alphaSourceRect;
    RECT initialRect;
    CScreen* screen;

  protected:
    // Attach and Detach. A control that takes raw input names its listener
    // part: it joins the screen's drawList and, with a nonzero id, the input
    // listeners (which hold no reference) instead of the hitList.
    void AttachWith(CScreen* target, int newId, CInputListener* listener);
    void DetachWith(CInputListener* listener);

    // The bounds take the size of the source rectangle and keep the anchor.
    void FitBoundsToSource();
    // The colour key of a keyed draw from surface: the key colour, or for
    // COLORKEY_FROM_PIXEL the surface's pixel at the key position, read at
    // each call; 0 without a colour key.
    DWORD KeyFor(CGapiSurface* surface) const;
    // Draws the part c of the picture at src of surface, as the flags ask:
    // with the alpha-mask flag through the mask at maskSrc of mask, else
    // keyed by key (with the colour-key flag) and with the opacity.
    void BlitPicture(CGapiSurface* target, const ClippedDraw& c, CGapiSurface* surface,
                     const RECT& src, CGapiSurface* mask, const RECT& maskSrc, DWORD key);
};

// Alignment codes of SetPosition.
enum
{
    ALIGN_NEAR = 0,   // the point is the left or top edge
    ALIGN_CENTER = 1, // the point is the centre
    ALIGN_FAR = 2     // the point is the right or bottom edge
};
