// Drawing into the back buffer, kept as a list and carried out when the frame
// is flipped. Internal to the library.
//
// A game draws its whole picture every frame, but from one frame to the next
// little of it changes. The back buffer therefore notes each blit and fill as a
// command instead of carrying it out at once. At the flip the list is compared
// with the previous frame's: where the two lists agree, the pixels already in
// the back buffer are the right ones, and only the rectangles touched by
// commands that differ are drawn again, by running the whole list clipped to
// them. The result is the same, pixel for pixel, as drawing everything.
//
// The list holds only drawing whose result does not depend on where it is
// clipped (blits and fills copy or blend whole pixels). Anything else, and
// anything that looks at the back buffer before the flip, draws what is noted
// so far and lets the rest of the frame draw at once, as if nothing were kept.
//
// Comparing two lists needs the sources to be the same pictures: every surface
// carries a version that changes with each change of its pixels or key, and a
// surface changed while a command of the current frame still refers to it
// makes that frame draw at once first.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "gd205/GapiTypes.h"

class CGapiSurface;

namespace gd205
{

struct DrawCommand
{
    enum class Kind : uint8_t
    {
        BltFast,
        AlphaBltFast,
        FillRect
    };
    Kind kind = Kind::FillRect;
    LONG x = 0, y = 0;
    RECT srcRect{};
    RECT alphaRect{};
    bool hasSrcRect = false;
    bool hasAlphaRect = false;
    bool cover = false; // paints every pixel of the back buffer opaquely
    DWORD flags = 0;
    DWORD opacity = 0; // only when the flags use it
    DWORD color = 0;
    CGapiSurface* src = nullptr;
    CGapiSurface* alpha = nullptr;
    uint64_t srcVersion = 0;
    uint64_t alphaVersion = 0;
    RECT bounds{}; // the back-buffer pixels it may change

    bool operator==(const DrawCommand& other) const;
};

class FrameRecorder
{
public:
    FrameRecorder(std::shared_ptr<DWORD[]> storage, LONG width, LONG height);
    ~FrameRecorder();

    // The recorder of the open display, if any.
    static FrameRecorder* Active();

    // Whether drawing into the back buffer is noted rather than carried out.
    bool Recording() const { return open_ && !immediate_; }
    // Read by any thread that lets go of a surface, so it is atomic; only the
    // thread that draws moves it on.
    uint64_t Frame() const { return frame_.load(std::memory_order_relaxed); }

    // Note one command (arguments already checked by the caller).
    void AddBltFast(LONG x, LONG y, CGapiSurface* src, const RECT* srcRect, DWORD flags,
                    const GDBLTFASTFX* fx);
    void AddAlphaBltFast(LONG x, LONG y, CGapiSurface* src, const RECT* srcRect,
                         CGapiSurface* alpha, const RECT* alphaRect, DWORD flags,
                         const GDALPHABLTFASTFX* fx);
    void AddFillRect(const RECT& clipped, DWORD color, DWORD flags, const GDFILLRECTFX* fx);

    // Draws what is noted so far; the rest of this frame draws at once.
    void DrawNow();
    // The back buffer was written outside the list: the next frame is drawn whole.
    void Forget();

    // Ends the frame: the back buffer holds the finished picture afterwards.
    // Returns true with the rectangles that differ from the previous frame
    // (none: the picture did not change), or false when that is not known.
    bool Finish(std::vector<RECT>& changed);

    // The display closed: drawing goes straight into the pixels from now on.
    void Close();

    // With the check on, every partly redrawn frame is also drawn whole and
    // the two compared; a difference ends the program with a report. Tests
    // turn it on (ORBISK_CHECK_REDRAW=1 in the environment does too).
    static void SetCheck(bool on);

    // Frames of each kind so far, for tests and measurements.
    struct Counts
    {
        uint64_t partial = 0;   // only changed rectangles drawn
        uint64_t unchanged = 0; // nothing to draw
        uint64_t whole = 0;     // drawn whole from the list
        uint64_t immediate = 0; // drawn at once
    };
    Counts GetCounts() const { return counts_; }

private:
    void Run(const std::vector<DrawCommand>& list, size_t first, const RECT& area);
    void Push(DrawCommand&& command);

    std::shared_ptr<DWORD[]> storage_;
    LONG width_, height_;
    bool open_ = true;
    bool immediate_ = false;
    bool previousValid_ = false;
    std::atomic<uint64_t> frame_;
    std::vector<DrawCommand> pending_;
    std::vector<DrawCommand> previous_;
    Counts counts_;
};

// A new value for a surface's version, never handed out before.
uint64_t NextSurfaceVersion();

} // namespace gd205
