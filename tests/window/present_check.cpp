// Linked into the program for present.sh: each frame the game hands to its
// window is checked as it reaches the X server, against the window's pixels
// read back from the server at that moment (the picture at its scale and
// place, the border black). At exit a report goes to the file named by
// ORBISK_PRESENT_REPORT, one "name value" pair a line:
//
//   path      x11 or sdl: the way the frames went
//   handed    frames the game handed in (each differs from the one before)
//   shown     frames that reached the server (repaints of the same frame not counted)
//   checked   frames and repaints read back and compared
//   unread    frames and repaints not read back after the first that was
//   torn      read-back pixels that differ from the frame (0 when right)
//   late      frames handed in before the one before had reached the server
//   lost      frames handed in that never reached the server (superseded
//             ones count too: SDL's path may drop a frame the next one
//             replaces before the window thread took it, and says so here)
//   lastshown 1 when the last frame handed in is the last one shown
//   sizes     distinct window sizes at which frames were checked
//   fault     the first difference found, if any
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/testcontrol.h"

namespace
{

uint64_t Hash(const DWORD* pixels)
{
    uint64_t hash = 1469598103934665603ull;
    for (size_t i = 0; i < 240u * 320u; ++i)
    {
        hash ^= pixels[i];
        hash *= 1099511628211ull;
    }
    return hash;
}

class Checker
{
public:
    Checker()
    {
        const char* report = std::getenv("ORBISK_PRESENT_REPORT");
        if (!report || !*report)
            return;
        report_ = report;
        TestSetFrameHandedObserver(Handed, this);
        TestSetFramePresentedObserver(Presented, this, true);
    }

    ~Checker()
    {
        if (report_.empty())
            return;
        TestSetFramePresentedObserver(nullptr, nullptr, false);
        TestSetFrameHandedObserver(nullptr, nullptr);
        std::lock_guard<std::mutex> lock(mutex_);
        // Every frame handed in, in order, should be among those shown.
        size_t at = 0, lost = 0;
        for (uint64_t frame : handed_)
        {
            if (at < shown_.size() && shown_[at] == frame)
                ++at;
            else
                ++lost;
        }
        std::FILE* out = std::fopen(report_.c_str(), "w");
        if (!out)
            return;
        std::fprintf(out, "path %s\nhanded %zu\nshown %zu\nchecked %d\nunread %d\ntorn %d\nlate %d\nlost %zu\n",
                     path_.c_str(), handed_.size(), shown_.size(), checked_, unread_, torn_, late_,
                     lost + (shown_.size() - at));
        std::fprintf(out, "lastshown %d\nsizes %zu\n",
                     !handed_.empty() && !shown_.empty() && handed_.back() == shown_.back() ? 1 : 0, sizes_.size());
        if (!fault_.empty())
            std::fprintf(out, "fault %s\n", fault_.c_str());
        std::fclose(out);
    }

private:
    static void Handed(const DWORD* pixels, void* context)
    {
        auto* self = static_cast<Checker*>(context);
        const uint64_t frame = Hash(pixels);
        std::lock_guard<std::mutex> lock(self->mutex_);
        // The frame before this one should be on the server by now.
        if (!self->handed_.empty() && (self->shown_.empty() || self->shown_.back() != self->handed_.back()))
            ++self->late_;
        self->handed_.push_back(frame);
    }

    static void Presented(const TEST_PRESENTED& presented, void* context)
    {
        auto* self = static_cast<Checker*>(context);
        const uint64_t frame = Hash(presented.picture);
        std::lock_guard<std::mutex> lock(self->mutex_);
        self->path_ = presented.path;
        if (self->shown_.empty() || self->shown_.back() != frame)
            self->shown_.push_back(frame);
        if (!presented.window)
        {
            if (self->checked_ > 0)
                ++self->unread_;
            return;
        }
        ++self->checked_;
        self->sizes_.insert({presented.width, presented.height});
        const LONG scale = presented.viewport.scale, left = presented.viewport.offsetX,
                   top = presented.viewport.offsetY;
        int wrong = 0;
        for (int y = 0; y < presented.readHeight; ++y)
            for (int x = 0; x < presented.readWidth; ++x)
            {
                const bool inside = x >= left && x < left + 240 * scale && y >= top && y < top + 320 * scale;
                const DWORD expected =
                    inside ? presented.picture[(size_t)((y - top) / scale) * 240u + (size_t)((x - left) / scale)] &
                                 0x00FFFFFFu
                           : 0;
                const DWORD got = presented.window[(size_t)y * (size_t)presented.readWidth + (size_t)x];
                if (got == expected)
                    continue;
                if (wrong++ == 0 && self->fault_.empty())
                {
                    char text[200];
                    std::snprintf(text, sizeof text,
                                  "frame %zu%s at %dx%d: window pixel (%d, %d) is %06x, the frame's %06x",
                                  self->shown_.size(), presented.repaint ? " (repaint)" : "", presented.width,
                                  presented.height, x, y, (unsigned)got, (unsigned)expected);
                    self->fault_ = text;
                }
            }
        self->torn_ += wrong;
    }

    std::string report_;
    std::mutex mutex_;
    std::string path_;
    std::vector<uint64_t> handed_;
    std::vector<uint64_t> shown_;
    std::set<std::pair<int, int>> sizes_;
    int checked_ = 0;
    int unread_ = 0;
    int torn_ = 0;
    int late_ = 0;
    std::string fault_;
};

Checker g_checker;

} // namespace
