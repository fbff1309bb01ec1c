/*
 * Draws a picture straight from the shared surface or, once it is turned or scaled, from a private
 * rendering. SetTransform works out the new size in bounds, puts it back on the anchor, resizes
 * the private surfaces and sets the change flags. Draw renders when it finds a flag set and then
 * clears both. SetSourceRect sets them too, so a new frame takes the same path. An alpha mask, if
 * used, passes through the same steps on a second surface.
 */
#include "ui/RotatableImageWidget.h"

#include "gd205/gd205.h"
#include "ui/Clip.h"

#include <algorithm>
#include <cmath>

static const double kPi = 3.141592654;

// The mask of a picture lies directly below it on the same surface, at the same size: {0, 0, 32,
// 48} gives {0, 48, 32, 96}.
static RECT MovedDown(const RECT& r)
{
    LONG h = r.bottom - r.top;
    return RECT{r.left, r.top + h, r.right, r.bottom + h};
}

CRotatableImageWidget::CRotatableImageWidget(const RECT& rect, int depth_, CGapiSurface* source_,
                                             bool visible_, bool alphaMask_)
    : CWidget(rect, depth_, visible_, alphaMask_), source(source_),
      colorSurface(new CGapiSurface()), maskSurface(nullptr)
{
    alphaSourceRect = MovedDown(sourceRect);
    LONG w = sourceRect.right - sourceRect.left;
    LONG h = sourceRect.bottom - sourceRect.top;
    // Held at zero or above, because a negative LONG cast to DWORD would ask for a huge surface.
    colorSurface->CreateSurface(GDSURFACE_EMPTY, static_cast<DWORD>(std::max<LONG>(w, 0)),
                                static_cast<DWORD>(std::max<LONG>(h, 0)));
    if (source)
        colorSurface->BltFast(0, 0, source, &sourceRect, 0, nullptr);
    if (alphaMask)
    {
        maskSurface = new CGapiSurface();
        maskSurface->CreateSurface(GDSURFACE_EMPTY, static_cast<DWORD>(std::max<LONG>(w, 0)),
                                   static_cast<DWORD>(std::max<LONG>(h, 0)));
        if (source)
            maskSurface->BltFast(0, 0, source, &alphaSourceRect, 0, nullptr);
    }
}

CRotatableImageWidget::~CRotatableImageWidget()
{
    delete colorSurface;
    delete maskSurface;
}

CGapiSurface* CRotatableImageWidget::GetSurface() { return source; }

RECT CRotatableImageWidget::GetAlphaRect() { return alphaSourceRect; }

// Changes only which part of the source is read; bounds and the private surfaces keep their size.
// Both flags are set so that the next transformed Draw renders the new part.
void CRotatableImageWidget::SetSourceRect(const RECT& rect)
{
    sourceRect = rect;
    if (alphaMask)
        alphaSourceRect = MovedDown(rect);
    angleChanged = true;
    scaleChanged = true;
}

void CRotatableImageWidget::ClearTransformFlags()
{
    angleChanged = false;
    scaleChanged = false;
}

// Truncates toward zero, but takes a value that misses a whole number only by
// the rounding noise of sine and cosine as that number: otherwise a picture
// turned by a multiple of 90 degrees could come out a pixel short.
static LONG TruncateCoordinate(double v)
{
    // With this kPi the corner (32, 20) turned by 90 degrees gets y of about 31.999999996, which
    // plain truncation would make 31.
    double whole = std::nearbyint(v);
    if (std::fabs(v - whole) < 1e-6)
        return static_cast<LONG>(whole);
    return static_cast<LONG>(v);
}

// Turns the corners about the point (0, 0), not about the middle of r, and takes their extremes.
// {0, 0, 40, 20} at 90 degrees gives {-20, 0, 0, 40}: 20 wide, 40 high. Only the size is of use to
// SetTransform; SetPosition chooses the place.
RECT CRotatableImageWidget::RotatedBox(const RECT& r, int degrees)
{
    double a = degrees * kPi / 180.0;
    double c = std::cos(a);
    double s = std::sin(a);
    const LONG xs[4] = {r.left, r.right, r.left, r.right};
    const LONG ys[4] = {r.top, r.top, r.bottom, r.bottom};
    RECT box{0, 0, 0, 0};
    for (int i = 0; i < 4; ++i)
    {
        LONG x = TruncateCoordinate(xs[i] * c - ys[i] * s);
        LONG y = TruncateCoordinate(xs[i] * s + ys[i] * c);
        if (i == 0 || x < box.left)
            box.left = x;
        if (i == 0 || y < box.top)
            box.top = y;
        if (i == 0 || x > box.right)
            box.right = x;
        if (i == 0 || y > box.bottom)
            box.bottom = y;
    }
    return box;
}

void CRotatableImageWidget::SetTransform(int newAngle, int newScale)
{
    if (newAngle == angle && newScale == scale)
        return;

    // A new scale applies to the source size, not to the present bounds, so successive scales do
    // not multiply: a width of 40 at 50 percent spans 20 before turning.
    LONG sw = sourceRect.right - sourceRect.left;
    LONG sh = sourceRect.bottom - sourceRect.top;
    // The scale step has to precede the angle step, because RotatedBox reads the bounds left by
    // it.
    scaleChanged = true;
    if (newScale == 100)
    {
        bounds = sourceRect;
    }
    else if (newScale == scale)
    {
        scaleChanged = false;
    }
    else
    {
        float f = newScale * 0.01f;
        bounds.right = static_cast<LONG>(static_cast<float>(sw) * f + static_cast<float>(bounds.left));
        bounds.bottom = static_cast<LONG>(static_cast<float>(sh) * f + static_cast<float>(bounds.top));
    }
    scale = newScale;

    angleChanged = true;
    if (newAngle == 0)
    {
        bounds = sourceRect;
    }
    else if (newAngle == angle)
    {
        bounds = initialRect; // the last rotated box
        angleChanged = false;
    }
    else
    {
        RECT box = RotatedBox(bounds, newAngle);
        // Stored before SetPosition moves the box; GetInitialRect returns this box from now on,
        // not the construction rectangle.
        initialRect = box;
        bounds = box;
    }
    angle = newAngle;
    if (!angleChanged && !scaleChanged)
        return;

    LONG w = Abs(bounds.right - bounds.left);
    LONG h = Abs(bounds.bottom - bounds.top);
    // The turned box may lie anywhere. SetPosition keeps its size and puts it back on the anchor,
    // so a centred picture stays on the same point as its box grows or shrinks.
    SetPosition(anchor.left, anchor.top, hAlign, vAlign);
    RecreateSurfaces(w, h);
}

void CRotatableImageWidget::RecreateSurfaces(int width, int height)
{
    colorSurface->CreateSurface(GDSURFACE_EMPTY, static_cast<DWORD>(width),
                                static_cast<DWORD>(height));
    if (alphaMask)
    {
        if (!maskSurface)
            maskSurface = new CGapiSurface();
        maskSurface->CreateSurface(GDSURFACE_EMPTY, static_cast<DWORD>(width),
                                   static_cast<DWORD>(height));
    }
}

void CRotatableImageWidget::Draw(CGapiSurface* target)
{
    ClippedDraw c;
    // Leaving here keeps the change flags set, so a pending render waits for a draw that reaches
    // the target.
    if (!source || !ClipToTarget(bounds, target, c))
        return;

    if (angle == 0 && scale == 100)
    {
        // Untransformed: straight from the shared surface, as an image widget.
        BlitPicture(target, c, source, sourceRect, source, alphaSourceRect, KeyFor(source));
        return;
    }

    if (angleChanged || scaleChanged)
    {
        LONG w = bounds.right - bounds.left;
        LONG h = bounds.bottom - bounds.top;
        GDBLTFX fx{};
        // The angle is passed in hundredths of a degree, 90 as 9000, while the scale stays a
        // percentage.
        fx.angle = angle * 100;
        fx.scale = scale;
        fx.center = POINT{(w + 1) >> 1, (h + 1) >> 1};
        DWORD flags = (angleChanged ? GDBLT_ROTATE : 0) | (scaleChanged ? GDBLT_SCALE : 0) |
                      GDBLT_CENTER;
        // The library leaves uncovered pixels alone: start each render from a
        // blank (black) picture so that no earlier frame shows through.
        colorSurface->FillRect(nullptr, 0, 0, nullptr);
        if (!alphaMask)
        {
            colorSurface->Blt(nullptr, source, &sourceRect, flags | GDBLT_KEYSRC, &fx);
        }
        else
        {
            // Picture and mask are rendered with identical flags and effects, so that they stay
            // aligned.
            maskSurface->FillRect(nullptr, 0, 0, nullptr);
            colorSurface->Blt(nullptr, source, &sourceRect, flags, &fx);
            maskSurface->Blt(nullptr, source, &alphaSourceRect, flags, &fx);
        }
        ClearTransformFlags();
    }

    RECT rendered{0, 0, bounds.right - bounds.left, bounds.bottom - bounds.top};
    // A key taken from a pixel of the rendered picture is kept from now on.
    if (!alphaMask && useColorKey)
        keyColor = KeyFor(colorSurface);
    // Without an alpha mask maskSurface may be null; BlitPicture then takes the colour-key branch
    // and leaves it unused.
    BlitPicture(target, c, colorSurface, rendered, maskSurface, rendered, keyColor);
    ClearTransformFlags();
}
