// The display: a 240 x 320 back buffer shown in the program's window.
//
// Flip hands the finished back buffer to the window thread, which shows it.
// Suspending and resuming the display loses the video surfaces once:
// SurfacesAreLost reports it until RestoreAllVideoSurfaces is called.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "gd205/CGapiSurface.h"

class CGapiDisplay
{
public:
    CGapiDisplay();
    virtual ~CGapiDisplay();
    CGapiDisplay(const CGapiDisplay&) = delete;
    CGapiDisplay& operator=(const CGapiDisplay&) = delete;

    // Opens a width x height back buffer on window. Only 240 x 320 is offered;
    // the flags and the four view arguments are accepted as the program passes
    // them (2; 240, 320, 0, 100) and have no further effect here.
    HRESULT OpenDisplay(DWORD flags, HWND window, DWORD width, DWORD height, DWORD viewWidth,
                        DWORD viewHeight, DWORD viewOffset, DWORD viewScale);
    // GDDISPLAY_PORTRAIT is the only mode; it may be set before the display opens.
    HRESULT SetDisplayMode(DWORD mode);
    // Makes surface draw into the back buffer.
    HRESULT GetBackBuffer(CGapiSurface* surface);
    // Shows the back buffer. GDERR_SURFACESLOST while the display is suspended
    // (nothing is shown; fetch the back buffer again after resuming);
    // GDERR_PRESENTFAILED when the window took no frame.
    HRESULT Flip();
    // GDERR_SURFACESLOST after the display was suspended and resumed, until
    // RestoreAllVideoSurfaces; else GD_OK.
    HRESULT SurfacesAreLost();
    HRESULT RestoreAllVideoSurfaces();
    HRESULT SuspendDisplay();
    HRESULT ResumeDisplay();
    HRESULT CloseDisplay();
    // Fills status with GDHWSTATUS_ bits.
    HRESULT GetHWStatus(DWORD* status);
    // Converts a point in window pixels in place to back-buffer pixels through
    // the window's current scale and letterbox offset (points outside the
    // picture give coordinates outside 0..239 / 0..319). When the window cannot
    // tell, the point stays as it is and GDERR_NOTOPEN is returned.
    HRESULT DeviceToLogical(POINT* point);

    // Same conversion with an explicit scale and offset (what DeviceToLogical
    // asks the window for).
    static POINT DeviceToLogical(POINT device, LONG scale, LONG offsetX, LONG offsetY);

    bool IsOpen() const { return open_.load(); }

    // Frames flipped so far by how they were drawn (see FrameRecorder.h).
    struct RedrawCounts
    {
        uint64_t partial = 0, unchanged = 0, whole = 0, immediate = 0;
    };
    RedrawCounts GetRedrawCounts() const;
    // What the last Flip found changed against the frame before it: true
    // with the rectangles (none: nothing changed), false when not known.
    bool GetLastChanges(std::vector<RECT>* rects) const;

private:
    mutable std::mutex mutex_;
    std::atomic<bool> open_{false};
    std::atomic<bool> suspended_{false};
    std::atomic<bool> surfacesLost_{false};
    HWND window_ = nullptr;
    DWORD mode_ = GDDISPLAY_PORTRAIT;
    std::shared_ptr<DWORD[]> backBuffer_;
    std::shared_ptr<gd205::FrameRecorder> recorder_;
    std::vector<RECT> changed_;
    bool changesKnown_ = false;
    bool windowHasLast_ = false; // the window was handed the frame before this one
};
