#include "gd205/CGapiDisplay.h"

#include "gd205/Decode.h"
#include "gd205/FrameRecorder.h"
#include "platform/windows.h"

CGapiDisplay::CGapiDisplay() = default;

CGapiDisplay::~CGapiDisplay()
{
    CloseDisplay();
}

HRESULT CGapiDisplay::OpenDisplay(DWORD flags, HWND window, DWORD width, DWORD height,
                                  DWORD viewWidth, DWORD viewHeight, DWORD viewOffset,
                                  DWORD viewScale)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (open_.load())
        return GDERR_ALREADYOPEN;
    if (width != GD_BACKBUFFER_WIDTH || height != GD_BACKBUFFER_HEIGHT)
        return GDERR_INVALIDPARAMS;
    auto buffer = gd205::AllocatePixels(static_cast<LONG>(width), static_cast<LONG>(height));
    if (!buffer)
        return GDERR_OUTOFMEMORY;
    backBuffer_ = std::move(buffer);
    recorder_ = std::make_shared<gd205::FrameRecorder>(backBuffer_, static_cast<LONG>(width),
                                                       static_cast<LONG>(height));
    window_ = window;
    windowHasLast_ = false;
    suspended_ = false;
    surfacesLost_ = false;
    open_ = true;
    return GD_OK;
}

HRESULT CGapiDisplay::SetDisplayMode(DWORD mode)
{
    if (mode != GDDISPLAY_PORTRAIT)
        return GDERR_INVALIDPARAMS;
    mode_ = mode;
    return GD_OK;
}

HRESULT CGapiDisplay::GetBackBuffer(CGapiSurface* surface)
{
    if (!surface)
        return GDERR_INVALIDPARAMS;
    std::lock_guard<std::mutex> lock(mutex_);
    if (!open_.load())
        return GDERR_NOTOPEN;
    surface->Attach(backBuffer_, GD_BACKBUFFER_WIDTH, GD_BACKBUFFER_HEIGHT);
    surface->recorder_ = recorder_;
    return GD_OK;
}

HRESULT CGapiDisplay::Flip()
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (!open_.load())
        return GDERR_NOTOPEN;
    // The back buffer is finished even when it cannot be shown.
    changesKnown_ = recorder_->Finish(changed_);
    if (suspended_.load())
    {
        windowHasLast_ = false; // the window's picture is now older than the last frame
        return GDERR_SURFACESLOST;
    }
    // The window thread copies the frame at once, so drawing may go on. What
    // changed is told only against a frame the window was handed.
    const bool tell = changesKnown_ && windowHasLast_;
    static const RECT kNothing{}; // a list of no rectangles still needs an address
    const RECT* changed = changed_.empty() ? &kNothing : changed_.data();
    windowHasLast_ = PlatformPresentFrameRects(window_, backBuffer_.get(), GD_BACKBUFFER_WIDTH,
                                               GD_BACKBUFFER_HEIGHT, GD_BACKBUFFER_WIDTH * sizeof(DWORD),
                                               tell ? changed : nullptr,
                                               tell ? static_cast<UINT>(changed_.size()) : 0);
    if (!windowHasLast_)
        return GDERR_PRESENTFAILED;
    return GD_OK;
}

HRESULT CGapiDisplay::SurfacesAreLost()
{
    return surfacesLost_.load() ? GDERR_SURFACESLOST : GD_OK;
}

HRESULT CGapiDisplay::RestoreAllVideoSurfaces()
{
    // Surfaces live in ordinary memory and keep their pixels; the caller
    // redraws them anyway.
    surfacesLost_ = false;
    return GD_OK;
}

HRESULT CGapiDisplay::SuspendDisplay()
{
    if (!open_.load())
        return GDERR_NOTOPEN;
    suspended_ = true;
    return GD_OK;
}

HRESULT CGapiDisplay::ResumeDisplay()
{
    if (!open_.load())
        return GDERR_NOTOPEN;
    if (suspended_.exchange(false))
        surfacesLost_ = true;
    return GD_OK;
}

HRESULT CGapiDisplay::CloseDisplay()
{
    std::lock_guard<std::mutex> lock(mutex_);
    // Surfaces still attached to the back buffer keep its pixels alive, and
    // draw straight into them from now on.
    if (recorder_)
        recorder_->Close();
    recorder_.reset();
    backBuffer_.reset();
    changesKnown_ = windowHasLast_ = false;
    window_ = nullptr;
    suspended_ = false;
    surfacesLost_ = false;
    open_ = false;
    return GD_OK;
}

CGapiDisplay::RedrawCounts CGapiDisplay::GetRedrawCounts() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (!recorder_)
        return {};
    const auto c = recorder_->GetCounts();
    return RedrawCounts{c.partial, c.unchanged, c.whole, c.immediate};
}

bool CGapiDisplay::GetLastChanges(std::vector<RECT>* rects) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (rects)
        *rects = changed_;
    return changesKnown_;
}

HRESULT CGapiDisplay::GetHWStatus(DWORD* status)
{
    if (!status)
        return GDERR_INVALIDPARAMS;
    *status = 0;
    return GD_OK;
}

POINT CGapiDisplay::DeviceToLogical(POINT device, LONG scale, LONG offsetX, LONG offsetY)
{
    if (scale < 1)
        scale = 1;
    // Floor division: points left of or above the picture stay negative.
    auto floorDiv = [](int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); };
    return POINT{static_cast<LONG>(floorDiv(int64_t(device.x) - offsetX, scale)),
                 static_cast<LONG>(floorDiv(int64_t(device.y) - offsetY, scale))};
}

HRESULT CGapiDisplay::DeviceToLogical(POINT* point)
{
    if (!point)
        return GDERR_INVALIDPARAMS;
    HWND window;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        window = window_;
    }
    PLATFORM_VIEWPORT vp{};
    if (!open_.load() || !PlatformGetViewport(window, &vp))
        return GDERR_NOTOPEN;
    *point = DeviceToLogical(*point, vp.scale, vp.offsetX, vp.offsetY);
    return GD_OK;
}
