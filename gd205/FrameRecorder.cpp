/*
 * Keeps a frame's drawing as a list of commands and, when the frame ends, redraws only where that
 * list differs from the last frame's. The Add methods append calls with the area they can reach;
 * Finish compares pending_ with previous_, gathers the differing bounds in a DamageList and lets
 * Run replay the list inside them. This holds only while the buffer still shows what previous_
 * describes, which previousValid_ tracks. DrawNow draws early in mid-frame, and that frame is then
 * not compared.
 */
#include "gd205/FrameRecorder.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "gd205/CGapiSurface.h"
#include "gd205/Pixels.h"

namespace gd205
{

namespace
{

// One counter serves surface versions and frame numbers. The first number handed out is 1, so a
// surface's initial pendingFrame_ of 0 matches no frame.
std::atomic<uint64_t> g_serial{0};
std::atomic<FrameRecorder*> g_active{nullptr};
std::atomic<int> g_check{-1}; // -1: not yet read from the environment

// The exchange stores the environment's answer only if g_check is still -1, so a SetCheck running
// at the same moment wins. An unset or empty variable, or "0", means off.
bool CheckOn()
{
    int on = g_check.load();
    if (on < 0)
    {
        const char* value = std::getenv("ORBISK_CHECK_REDRAW");
        on = value && *value && std::strcmp(value, "0") != 0 ? 1 : 0;
        int unset = -1;
        g_check.compare_exchange_strong(unset, on);
        on = g_check.load();
    }
    return on == 1;
}

bool SameRect(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

bool Empty(const RECT& r)
{
    return r.right <= r.left || r.bottom <= r.top;
}

bool Intersect(const RECT& a, const RECT& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

RECT Union(const RECT& a, const RECT& b)
{
    return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
}

int64_t Area(const RECT& r)
{
    return Empty(r) ? 0 : int64_t(r.right - r.left) * (r.bottom - r.top);
}

// A few rectangles covering everything added: each new one joins the one it
// overlaps, and when there are too many the pair whose union wastes least is
// merged. Overlaps are harmless (drawing a rectangle again gives the same
// pixels), so this only has to be cheap, not exact.
class DamageList
{
public:
    explicit DamageList(std::vector<RECT>& rects) : rects_(rects) { rects_.clear(); }

    void Add(const RECT& r)
    {
        if (Empty(r))
            return;
        // One overlap is enough, as Settle joins the grown rectangle with others it reaches.
        // Settle may erase elements, so have must not be used after it.
        for (RECT& have : rects_)
        {
            if (Intersect(have, r))
            {
                have = Union(have, r);
                Settle();
                return;
            }
        }
        rects_.push_back(r);
        if (rects_.size() > kMost)
            MergeCheapest();
    }

private:
    static constexpr size_t kMost = 6;

    // A grown rectangle may now overlap others: join them.
    void Settle()
    {
        // Starts over after a merge, because the larger rectangle may reach ones already compared.
        // It ends because a merge removes one rectangle.
        for (bool merged = true; merged;)
        {
            merged = false;
            for (size_t i = 0; i < rects_.size() && !merged; ++i)
                for (size_t j = i + 1; j < rects_.size() && !merged; ++j)
                    if (Intersect(rects_[i], rects_[j]))
                    {
                        rects_[i] = Union(rects_[i], rects_[j]);
                        rects_.erase(rects_.begin() + static_cast<std::ptrdiff_t>(j));
                        merged = true;
                    }
        }
    }

    // Needs at least two rectangles. Waste is the area the union adds: (0, 0, 10, 10) and (20, 0,
    // 30, 10) join to 300 pixels, of which 100 belong to neither.
    void MergeCheapest()
    {
        size_t bi = 0, bj = 1;
        int64_t best = INT64_MAX;
        for (size_t i = 0; i < rects_.size(); ++i)
            for (size_t j = i + 1; j < rects_.size(); ++j)
            {
                const int64_t waste = Area(Union(rects_[i], rects_[j])) - Area(rects_[i]) - Area(rects_[j]);
                if (waste < best)
                {
                    best = waste;
                    bi = i;
                    bj = j;
                }
            }
        rects_[bi] = Union(rects_[bi], rects_[bj]);
        rects_.erase(rects_.begin() + static_cast<std::ptrdiff_t>(bj));
        Settle();
    }

    std::vector<RECT>& rects_;
};

// The last command that paints the whole back buffer opaquely: everything
// before it is hidden, and what follows does not depend on the old pixels.
std::ptrdiff_t LastCover(const std::vector<DrawCommand>& list)
{
    for (std::ptrdiff_t i = static_cast<std::ptrdiff_t>(list.size()) - 1; i >= 0; --i)
        if (list[static_cast<size_t>(i)].cover)
            return i;
    return -1;
}

// Takes the opacity a command's flags ask for; false when it draws nothing.
bool TakeOpacity(DrawCommand& c, bool used, DWORD opacity)
{
    // Without the opacity flag c.opacity keeps its default. With it, values are capped at 255, and
    // 0 drops the command.
    if (!used)
        return true;
    c.opacity = std::min<DWORD>(opacity, 255);
    return c.opacity != 0;
}

// What every blit notes: where, from which picture as it is now, and how.
DrawCommand Blit(DrawCommand::Kind kind, LONG x, LONG y, CGapiSurface* src, uint64_t srcVersion,
                 const RECT* srcRect, DWORD flags)
{
    DrawCommand c;
    c.kind = kind;
    c.x = x;
    c.y = y;
    c.hasSrcRect = srcRect != nullptr;
    if (srcRect)
        c.srcRect = *srcRect;
    c.flags = flags;
    c.src = src;
    c.srcVersion = srcVersion;
    return c;
}

} // namespace

uint64_t NextSurfaceVersion()
{
    return g_serial.fetch_add(1) + 1;
}

// Equal commands must paint equal pixels, since Finish may leave their area alone. The versions
// catch a picture that changed between frames while its address stayed the same.
bool DrawCommand::operator==(const DrawCommand& o) const
{
    return kind == o.kind && x == o.x && y == o.y && hasSrcRect == o.hasSrcRect &&
           (!hasSrcRect || SameRect(srcRect, o.srcRect)) && hasAlphaRect == o.hasAlphaRect &&
           (!hasAlphaRect || SameRect(alphaRect, o.alphaRect)) && flags == o.flags && opacity == o.opacity &&
           color == o.color && src == o.src && srcVersion == o.srcVersion && alpha == o.alpha &&
           alphaVersion == o.alphaVersion && SameRect(bounds, o.bounds);
}

FrameRecorder::FrameRecorder(std::shared_ptr<DWORD[]> storage, LONG width, LONG height)
    : storage_(std::move(storage)), width_(width), height_(height), frame_(NextSurfaceVersion())
{
    CheckOn();
    g_active.store(this);
}

FrameRecorder::~FrameRecorder()
{
    FrameRecorder* self = this;
    g_active.compare_exchange_strong(self, nullptr);
}

FrameRecorder* FrameRecorder::Active()
{
    return g_active.load(std::memory_order_acquire);
}

void FrameRecorder::SetCheck(bool on)
{
    g_check.store(on ? 1 : 0);
}

// Marks the pictures with this frame's number, so a surface about to change can tell that commands
// still read it. Finish moves the number on, which retires old marks.
void FrameRecorder::Push(DrawCommand&& command)
{
    if (command.src)
        command.src->pendingFrame_ = Frame();
    if (command.alpha)
        command.alpha->pendingFrame_ = Frame();
    pending_.push_back(std::move(command));
}

void FrameRecorder::AddBltFast(LONG x, LONG y, CGapiSurface* src, const RECT* srcRect, DWORD flags,
                               const GDBLTFASTFX* fx)
{
    BlitArea a;
    // The clipped area serves to drop invisible calls and to set the bounds; the command keeps the
    // caller's unclipped position and rectangle, and Run clips them again.
    if (!ClipBlit(x, y, srcRect, src->width_, src->height_, width_, height_, a))
        return;
    DrawCommand c = Blit(DrawCommand::Kind::BltFast, x, y, src, src->version_, srcRect, flags);
    if (!TakeOpacity(c, flags & GDBLTFAST_OPACITY, fx ? fx->opacity : 0))
        return;
    c.bounds = RECT{a.dx, a.dy, a.dx + a.w, a.dy + a.h};
    // A cover must let no old pixel show through: no key in force, full opacity (255 counts) and
    // bounds equal to the whole back buffer.
    const bool keyed = (flags & GDBLTFAST_KEYSRC) && src->hasColorKey_;
    const bool opaque = !(flags & GDBLTFAST_OPACITY) || c.opacity == 255;
    c.cover = !keyed && opaque && SameRect(c.bounds, RECT{0, 0, width_, height_});
    Push(std::move(c));
}

void FrameRecorder::AddAlphaBltFast(LONG x, LONG y, CGapiSurface* src, const RECT* srcRect,
                                    CGapiSurface* alpha, const RECT* alphaRect, DWORD flags,
                                    const GDALPHABLTFASTFX* fx)
{
    // cover is not set here, since a mask may let old pixels through even at full size.
    DrawCommand c = Blit(DrawCommand::Kind::AlphaBltFast, x, y, src, src->version_, srcRect, flags);
    if (!TakeOpacity(c, flags & GDALPHABLTFAST_OPACITY, fx ? fx->opacity : 0))
        return;
    c.hasAlphaRect = alphaRect != nullptr;
    if (alphaRect)
        c.alphaRect = *alphaRect;
    c.alpha = alpha;
    c.alphaVersion = alpha->version_;
    // The pixels it can reach: the source rectangle placed at (x, y), cut to
    // the back buffer (the mask only ever cuts it further).
    const RECT sr = srcRect ? *srcRect : RECT{0, 0, src->width_, src->height_};
    // 64-bit sums keep a far-off x or y from overflowing. A 50-wide source at x = -10 reaches
    // columns 0 to 39, so l is 0 and r is 40.
    const int64_t l = std::max<int64_t>(x, 0), t = std::max<int64_t>(y, 0);
    const int64_t r = std::min<int64_t>(int64_t(x) + (int64_t(sr.right) - sr.left), width_);
    const int64_t b = std::min<int64_t>(int64_t(y) + (int64_t(sr.bottom) - sr.top), height_);
    if (r <= l || b <= t)
        return;
    c.bounds = RECT{static_cast<LONG>(l), static_cast<LONG>(t), static_cast<LONG>(r), static_cast<LONG>(b)};
    Push(std::move(c));
}

// Expects clipped to lie within the back buffer already. The colour's top byte is dropped, so
// fills that differ only there compare equal.
void FrameRecorder::AddFillRect(const RECT& clipped, DWORD color, DWORD flags, const GDFILLRECTFX* fx)
{
    DrawCommand c;
    c.kind = DrawCommand::Kind::FillRect;
    c.color = color & 0x00FFFFFFu;
    c.flags = flags;
    if (!TakeOpacity(c, flags & GDFILLRECT_OPACITY, fx ? fx->opacity : 0))
        return;
    c.bounds = clipped;
    c.cover = (!(flags & GDFILLRECT_OPACITY) || c.opacity == 255) && SameRect(clipped, RECT{0, 0, width_, height_});
    Push(std::move(c));
}

// Runs list[first..] on the back buffer, changing only the pixels of area.
void FrameRecorder::Run(const std::vector<DrawCommand>& list, size_t first, const RECT& area)
{
    // A view of the area: the commands move by its corner, and its edges clip them.
    CGapiSurface view;
    view.storage_ = storage_;
    // Points at the area's top left pixel, while pitch_ stays the full width so that rows step
    // through the whole buffer.
    view.pixels_ = storage_.get() + static_cast<size_t>(area.top) * width_ + area.left;
    view.width_ = area.right - area.left;
    view.height_ = area.bottom - area.top;
    view.pitch_ = width_;
    // A command at x = 120 lands at 20 in a view whose area starts at 100. Coordinates may turn
    // negative, and the view's own clipping handles that.
    const LONG dx = area.left, dy = area.top;
    for (size_t i = first; i < list.size(); ++i)
    {
        const DrawCommand& c = list[i];
        if (!Intersect(c.bounds, area))
            continue;
        switch (c.kind)
        {
        case DrawCommand::Kind::BltFast:
        {
            const GDBLTFASTFX fx{c.opacity};
            view.BltFast(c.x - dx, c.y - dy, c.src, c.hasSrcRect ? &c.srcRect : nullptr, c.flags, &fx);
            break;
        }
        case DrawCommand::Kind::AlphaBltFast:
        {
            const GDALPHABLTFASTFX fx{c.opacity};
            view.AlphaBltFast(c.x - dx, c.y - dy, c.src, c.hasSrcRect ? &c.srcRect : nullptr, c.alpha,
                              c.hasAlphaRect ? &c.alphaRect : nullptr, c.flags, &fx);
            break;
        }
        case DrawCommand::Kind::FillRect:
        {
            const GDFILLRECTFX fx{c.opacity};
            const RECT r{c.bounds.left - dx, c.bounds.top - dy, c.bounds.right - dx, c.bounds.bottom - dy};
            view.FillRect(&r, c.color, c.flags, &fx);
            break;
        }
        }
    }
    // The view shares the pixels but is not their owner: let go without a trace.
    view.pixels_ = nullptr;
    view.storage_.reset();
}

void FrameRecorder::DrawNow()
{
    // With nothing noted yet the pixels are already what they would be.
    if (!Recording() || pending_.empty())
        return;
    immediate_ = true;
    // previous_ no longer matches the buffer after this, so the next recorded frame has to be
    // drawn whole.
    previousValid_ = false;
    Run(pending_, 0, RECT{0, 0, width_, height_});
    pending_.clear();
    previous_.clear();
}

void FrameRecorder::Forget()
{
    previousValid_ = false;
}

// Returns true when changed lists what differs from the last frame; an empty list then means the
// same picture. False means no comparison was made and changed says nothing.
bool FrameRecorder::Finish(std::vector<RECT>& changed)
{
    changed.clear();
    frame_.store(NextSurfaceVersion(), std::memory_order_relaxed);
    if (!open_)
        return false;
    if (immediate_)
    {
        immediate_ = false;
        previousValid_ = false;
        ++counts_.immediate;
        return false;
    }
    const RECT whole{0, 0, width_, height_};
    const std::ptrdiff_t cover = LastCover(pending_);
    if (cover < 0)
    {
        // The picture builds on the old one: nothing to compare it with.
        Run(pending_, 0, whole);
        pending_.clear();
        previous_.clear();
        previousValid_ = false;
        ++counts_.whole;
        return false;
    }
    // Puts the cover first. Replaying from it gives the same pixels whatever the buffer held,
    // which lets parts be redrawn over the old frame.
    pending_.erase(pending_.begin(), pending_.begin() + cover);
    if (!previousValid_)
    {
        Run(pending_, 0, whole);
        previous_.swap(pending_);
        pending_.clear();
        previousValid_ = true;
        ++counts_.whole;
        return false;
    }

    // The lists agree at their start and their end; what lies between differs.
    const size_t n = pending_.size(), m = previous_.size();
    size_t head = 0;
    while (head < n && head < m && pending_[head] == previous_[head])
        ++head;
    // The tail stops at head, so that no command counts twice. Previous A B C D against pending A
    // X C D gives head 1 and tail 2, leaving B and X.
    size_t tail = 0;
    while (tail < n - head && tail < m - head && pending_[n - 1 - tail] == previous_[m - 1 - tail])
        ++tail;
    DamageList damage(changed);
    // Bounds from both lists are needed: a sprite moved from x = 10 to 14 must appear at its new
    // place and be painted over at the old one.
    for (size_t i = head; i < n - tail; ++i)
        damage.Add(pending_[i].bounds);
    for (size_t i = head; i < m - tail; ++i)
        damage.Add(previous_[i].bounds);

    // Equal lists mean that the buffer already holds this frame, so nothing is drawn.
    if (changed.empty())
        ++counts_.unchanged;
    else
    {
        ++counts_.partial;
        std::vector<DWORD> before, expected;
        const bool check = CheckOn();
        const size_t size = static_cast<size_t>(width_) * height_;
        if (check)
        {
            // Keeps the whole redraw as the reference, then puts the old pixels back, so that the
            // partial redraw starts from what it would meet without the check.
            before.assign(storage_.get(), storage_.get() + size);
            Run(pending_, 0, whole);
            expected.assign(storage_.get(), storage_.get() + size);
            std::copy(before.begin(), before.end(), storage_.get());
        }
        // Runs the full list, not just the differing commands, since unchanged ones above or below
        // them also shape the pixels in r.
        for (const RECT& r : changed)
            Run(pending_, 0, r);
        if (check && !std::equal(expected.begin(), expected.end(), storage_.get()))
        {
            // Index of the first differing word; at width 640, 1290 means (10, 2).
            const size_t at = static_cast<size_t>(
                std::mismatch(expected.begin(), expected.end(), storage_.get()).first - expected.begin());
            std::fprintf(stderr,
                         "orbisk: a partly redrawn frame differs from the whole one at (%ld, %ld): %06x "
                         "instead of %06x (%zu rectangles, %zu of %zu commands differ)\n",
                         static_cast<long>(at % static_cast<size_t>(width_)),
                         static_cast<long>(at / static_cast<size_t>(width_)), storage_.get()[at],
                         expected[at], changed.size(), n - head - tail, n);
            std::abort();
        }
    }
    previous_.swap(pending_);
    pending_.clear();
    return true;
}

// Brings the pixels up to date before the lists go. With open_ false, Finish returns false without
// drawing.
void FrameRecorder::Close()
{
    if (Recording())
        Run(pending_, 0, RECT{0, 0, width_, height_});
    pending_.clear();
    previous_.clear();
    open_ = false;
    FrameRecorder* self = this;
    g_active.compare_exchange_strong(self, nullptr);
}

} // namespace gd205
