// Speed of the graphics library's drawing calls, a whole game-screen frame
// against the frame period, and the keyed and opaque blits against SDL2's
// own software blits on the same sizes.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "gd205/gd205.h"

namespace
{

// Shared by Discs, which paints and registers it, and by BM_SdlKeyedBlit, which has to set it
// again because SdlCopy copies pixels only. Both libraries thus skip the same pixels.
constexpr DWORD kKey = 0xFF00FF;

// A picture of w x h: discs of colour on the key colour, like a strip of
// planets (about a fifth of the pixels are key).
std::unique_ptr<CGapiSurface> Discs(int w, int h, int cell)
{
    auto s = std::make_unique<CGapiSurface>();
    s->CreateSurface(GDSURFACE_EMPTY, DWORD(w), DWORD(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            // Offsets from the centre of the cell: with cell 25 they run from -12 to 12, so a
            // corner gives 288 against a squared radius of 144 and becomes key colour.
            const int cx = x % cell - cell / 2, cy = y % cell - cell / 2;
            const bool in = cx * cx + cy * cy <= (cell / 2) * (cell / 2);
            // The pitch counts pixels here, not bytes. At 240 x 320 the disc colours stay below
            // 0x250000, so no disc pixel can equal the key by accident.
            s->GetBuffer()[y * s->GetPitch() + x] = in ? DWORD(0x204060 + x * 3 + y * 0x300) & 0xFFFFFF : kKey;
        }
    s->SetColorKey(kKey);
    return s;
}

// A grey mask: a soft disc per cell (0 outside, 255 inside, ramps between).
std::unique_ptr<CGapiSurface> Mask(int w, int h, int cell)
{
    auto s = std::make_unique<CGapiSurface>();
    s->CreateSurface(GDSURFACE_EMPTY, DWORD(w), DWORD(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const double cx = x % cell - cell / 2.0, cy = y % cell - cell / 2.0;
            // Distance past the fully opaque core, which ends 3 pixels inside the disc's edge.
            // With cell 25 the core's radius is 9.5; a pixel at 11.51 has d = 2.01 and gets grey
            // 84.
            const double d = std::sqrt(cx * cx + cy * cy) - (cell / 2.0 - 3);
            const int g = d <= 0 ? 255 : d >= 3 ? 0 : int(255 * (1 - d / 3));
            s->GetBuffer()[y * s->GetPitch() + x] = DWORD(g) * 0x010101u;
        }
    return s;
}

// An opaque picture with no colour key: red follows x and green follows y. Green is cut to 8 bits
// because y goes past 255 on the taller pictures and would otherwise carry into red.
std::unique_ptr<CGapiSurface> Gradient(int w, int h)
{
    auto s = std::make_unique<CGapiSurface>();
    s->CreateSurface(GDSURFACE_EMPTY, DWORD(w), DWORD(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            s->GetBuffer()[y * s->GetPitch() + x] = DWORD(x) << 16 | DWORD(y & 0xFF) << 8 | 0x40;
    return s;
}

std::unique_ptr<CGapiSurface> Target()
{
    auto s = std::make_unique<CGapiSurface>();
    s->CreateSurface(GDSURFACE_EMPTY, 240, 320);
    return s;
}

// ---- our blits ---------------------------------------------------------------

void BM_KeyedBlit(benchmark::State& state)
{
    const int w = int(state.range(0)), h = int(state.range(1));
    auto src = Discs(w, h, 25);
    auto dst = Target();
    for (auto _ : state)
    {
        dst->BltFast(0, 0, src.get(), nullptr, GDBLTFAST_KEYSRC, nullptr);
        // Makes the compiler treat the target's pixels as read, so the blit can't be optimised
        // away.
        benchmark::ClobberMemory();
    }
    // Items are pixels, key-coloured ones included: 625 per pass at 25 x 25.
    state.SetItemsProcessed(state.iterations() * w * h);
}
// The arguments become part of the run's name, as in BM_KeyedBlit/25/25. PrintSummary looks up
// these names, so a size has to be listed here, at the SDL counterpart and in its sizes array to
// be compared.
BENCHMARK(BM_KeyedBlit)->Args({25, 25})->Args({215, 215})->Args({240, 320});

void BM_OpaqueBlit(benchmark::State& state)
{
    const int w = int(state.range(0)), h = int(state.range(1));
    auto src = Gradient(w, h);
    auto dst = Target();
    for (auto _ : state)
    {
        dst->BltFast(0, 0, src.get(), nullptr, 0, nullptr);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * w * h);
}
BENCHMARK(BM_OpaqueBlit)->Args({25, 25})->Args({240, 320});

void BM_MaskedBlitWithOpacity(benchmark::State& state)
{
    const int w = int(state.range(0)), h = int(state.range(1));
    auto src = Gradient(w, h);
    auto mask = Mask(w, h, 25);
    auto dst = Target();
    const GDALPHABLTFASTFX fx{200};
    for (auto _ : state)
    {
        dst->AlphaBltFast(0, 0, src.get(), nullptr, mask.get(), nullptr, GDALPHABLTFAST_OPACITY, &fx);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * w * h);
}
BENCHMARK(BM_MaskedBlitWithOpacity)->Args({25, 25})->Args({215, 215});

void BM_Rotate90(benchmark::State& state)
{
    const int w = int(state.range(0)), h = int(state.range(1));
    auto src = Discs(w, h, 19);
    CGapiSurface box;
    // A quarter turn swaps the sides, so a 19 x 34 source needs a box 34 wide and 19 high.
    box.CreateSurface(GDSURFACE_EMPTY, DWORD(h), DWORD(w));
    // The centre is given in the box's swapped coordinates, halves rounded up for odd sides: 17,10
    // for the 19 x 34 source.
    const GDBLTFX fx{9000, 100, POINT{(h + 1) / 2, (w + 1) / 2}};
    for (auto _ : state)
    {
        box.Blt(nullptr, src.get(), nullptr, GDBLT_ROTATE | GDBLT_CENTER | GDBLT_KEYSRC, &fx);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * w * h);
}
BENCHMARK(BM_Rotate90)->Args({19, 34})->Args({67, 67});

void BM_ScaledBlit(benchmark::State& state)
{
    const int w = int(state.range(0)), h = int(state.range(1)), scale = int(state.range(2));
    auto src = Discs(w, h, 25);
    CGapiSurface box;
    // The box keeps the source's size at every scale, so a picture enlarged past it has no room
    // for its outer part.
    box.CreateSurface(GDSURFACE_EMPTY, DWORD(w), DWORD(h));
    const GDBLTFX fx{0, scale, POINT{(w + 1) / 2, (h + 1) / 2}};
    for (auto _ : state)
    {
        box.Blt(nullptr, src.get(), nullptr, GDBLT_SCALE | GDBLT_CENTER | GDBLT_KEYSRC, &fx);
        benchmark::ClobberMemory();
    }
    // Counts w x h whatever the scale, so the rates of different scales don't compare per pixel
    // drawn.
    state.SetItemsProcessed(state.iterations() * w * h);
}
BENCHMARK(BM_ScaledBlit)->Args({67, 67, 50})->Args({215, 125, 80})->Args({25, 25, 150});

// A frame like the game screen's: background, field grid through its mask,
// 64 planets through their masks, the board frame through its mask, two
// keyed panels and a few labels.
void BM_GameFrame(benchmark::State& state)
{
    auto background = Gradient(240, 320);
    auto grid = Gradient(215, 430);
    auto gridMask = Mask(215, 430, 27);
    auto planet = Gradient(25, 50);
    auto planetMask = Mask(25, 50, 25);
    auto panel = Discs(166, 45, 45);
    auto label = Discs(120, 15, 15);
    auto font = std::make_unique<CGapiBitmapFont>();
    {
        // 95 cells of 8 x 15 with separators.
        const int w = 95 * 9;
        font->CreateSurface(GDSURFACE_EMPTY, DWORD(w), 15);
        // Columns 8, 17 and so on up to 854 are separators, so each of the 95 cells is closed by
        // one, the last included. They are painted before CreateFont is called on the strip.
        for (int y = 0; y < 15; ++y)
            for (int x = 0; x < w; ++x)
                font->GetBuffer()[y * w + x] = x % 9 == 8 ? GDFONT_SEPARATOR_COLOR : ((x + y) % 3 ? 0 : 0xA0C0FF);
        font->CreateFont(nullptr, 0, GDFONT_STRIP);
    }
    auto dst = Target();
    // Upper and lower half of one surface, both 215 x 215; the planet's pair splits its 25 x 50
    // surface likewise.
    const RECT gridColor{0, 0, 215, 215}, gridAlpha{0, 215, 215, 430};
    const RECT planetColor{0, 0, 25, 25}, planetAlpha{0, 25, 25, 50};
    for (auto _ : state)
    {
        // Covers the whole target, so every pass starts from the same picture and the later draws
        // don't pile up.
        dst->BltFast(0, 0, background.get(), nullptr, 0, nullptr);
        dst->AlphaBltFast(12, 52, grid.get(), &gridColor, grid.get(), &gridAlpha, 0, nullptr);
        // Eight by eight at a step of 26: the last planet lands at 196,236 and ends at 221,261,
        // inside the grid's area.
        for (int i = 0; i < 64; ++i)
            dst->AlphaBltFast(14 + (i % 8) * 26, 54 + (i / 8) * 26, planet.get(), &planetColor,
                              planet.get(), &planetAlpha, 0, nullptr);
        dst->AlphaBltFast(12, 52, grid.get(), &gridColor, grid.get(), &gridAlpha, 0, nullptr);
        dst->BltFast(74, 275, panel.get(), nullptr, GDBLTFAST_KEYSRC, nullptr);
        // Starts 20 pixels left of the target, so the frame's cost includes a clipped blit.
        dst->BltFast(-20, 5, panel.get(), nullptr, GDBLTFAST_KEYSRC, nullptr);
        for (int i = 0; i < 3; ++i)
            dst->BltFast(60, 10 + i * 16, label.get(), nullptr, GDBLTFAST_KEYSRC, nullptr);
        dst->DrawTextW(120, 30, u"Score 12345", font.get(), GDDRAWTEXT_CENTER);
        benchmark::ClobberMemory();
    }
}
// Without arguments the run's name is just BM_GameFrame, the name PrintSummary asks for.
BENCHMARK(BM_GameFrame);

// ---- SDL2's software blits on the same sizes -----------------------------------

SDL_Surface* SdlCopy(const CGapiSurface& s)
{
    // 32 bits per pixel with red, green and blue in the same places as in our surfaces, so rows
    // can be copied unconverted. The caller frees the result.
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, int(s.GetWidth()), int(s.GetHeight()), 32,
                                                      SDL_PIXELFORMAT_RGB888);
    // Row by row, since the two pitches may differ and SDL's is in bytes while ours is in pixels.
    for (DWORD y = 0; y < s.GetHeight(); ++y)
        std::memcpy(static_cast<BYTE*>(out->pixels) + y * out->pitch, s.GetBuffer() + y * s.GetPitch(),
                    s.GetWidth() * 4);
    return out;
}

void BM_SdlKeyedBlit(benchmark::State& state)
{
    const int w = int(state.range(0)), h = int(state.range(1));
    // The temporary surface lives until the end of this statement, long enough for the copy.
    SDL_Surface* src = SdlCopy(*Discs(w, h, 25));
    SDL_Surface* dst = SDL_CreateRGBSurfaceWithFormat(0, 240, 320, 32, SDL_PIXELFORMAT_RGB888);
    SDL_SetColorKey(src, SDL_TRUE, kKey);
    for (auto _ : state)
    {
        // SDL_BlitSurface writes the clipped rectangle back into its argument, so each pass gets a
        // fresh one.
        SDL_Rect at{0, 0, w, h};
        SDL_BlitSurface(src, nullptr, dst, &at);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * w * h);
    SDL_FreeSurface(src);
    SDL_FreeSurface(dst);
}
BENCHMARK(BM_SdlKeyedBlit)->Args({25, 25})->Args({215, 215})->Args({240, 320});

void BM_SdlOpaqueBlit(benchmark::State& state)
{
    const int w = int(state.range(0)), h = int(state.range(1));
    SDL_Surface* src = SdlCopy(*Gradient(w, h));
    SDL_Surface* dst = SDL_CreateRGBSurfaceWithFormat(0, 240, 320, 32, SDL_PIXELFORMAT_RGB888);
    // Plain copying, to match the flagless BltFast of BM_OpaqueBlit.
    SDL_SetSurfaceBlendMode(src, SDL_BLENDMODE_NONE);
    for (auto _ : state)
    {
        SDL_Rect at{0, 0, w, h};
        SDL_BlitSurface(src, nullptr, dst, &at);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * w * h);
    SDL_FreeSurface(src);
    SDL_FreeSurface(dst);
}
BENCHMARK(BM_SdlOpaqueBlit)->Args({25, 25})->Args({240, 320});

// Keeps the median of every benchmark for the closing summary.
class MedianReporter : public benchmark::ConsoleReporter
{
public:
    std::map<std::string, double> medians; // name -> nanoseconds

    void ReportRuns(const std::vector<Run>& runs) override
    {
        // Medians arrive as aggregate runs, which the library makes only from repeated runs. With
        // a single repetition the map stays empty and the summary prints only its heading.
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median")
                medians[r.run_name.str()] = r.GetAdjustedRealTime() * Scale(r.time_unit);
        ConsoleReporter::ReportRuns(runs);
    }

private:
    // The adjusted time is in the run's own unit, so this brings it to nanoseconds: 2.5
    // microseconds become 2500. Nanoseconds take the default.
    static double Scale(benchmark::TimeUnit u)
    {
        switch (u)
        {
        case benchmark::kSecond: return 1e9;
        case benchmark::kMillisecond: return 1e6;
        case benchmark::kMicrosecond: return 1e3;
        default: return 1.0;
        }
    }
};

void PrintSummary(const std::map<std::string, double>& m)
{
    // A benchmark that was filtered out gives -1, so the checks for > 0 below skip its line and
    // also prevent a division by zero.
    auto get = [&](const std::string& name) {
        auto it = m.find(name);
        return it == m.end() ? -1.0 : it->second;
    };
    std::printf("\n== summary (medians)\n");
    const double frame = get("BM_GameFrame");
    // The period is 33,333,333 ns, so a frame of 500,000 ns prints as 1.5 %.
    if (frame > 0)
        std::printf("game-screen frame: %.4f %% of the 33.3 ms frame period (budget 2 %%)\n",
                    frame / (1e9 / 30.0) * 100.0);
    const char* sizes[] = {"25/25", "215/215", "240/320"};
    for (const char* size : sizes)
    {
        const double ours = get(std::string("BM_KeyedBlit/") + size);
        const double sdl = get(std::string("BM_SdlKeyedBlit/") + size);
        if (ours > 0 && sdl > 0)
            std::printf("keyed blit %-8s SDL time / ours = %.2f (>= 1 means ours is at least as fast)\n",
                        size, sdl / ours);
        // BM_OpaqueBlit has no 215/215 run, so that size prints no opaque line.
        const double ourOpaque = get(std::string("BM_OpaqueBlit/") + size);
        const double sdlOpaque = get(std::string("BM_SdlOpaqueBlit/") + size);
        if (ourOpaque > 0 && sdlOpaque > 0)
            std::printf("opaque blit %-7s SDL time / ours = %.2f\n", size, sdlOpaque / ourOpaque);
    }
}

} // namespace

int main(int argc, char** argv)
{
    // Medians over repetitions unless the caller says otherwise.
    std::vector<char*> args(argv, argv + argc);
    bool reps = false;
    // rfind from position 0 tests whether the argument starts with the flag.
    for (int i = 1; i < argc; ++i)
        reps = reps || std::string(argv[i]).rfind("--benchmark_repetitions", 0) == 0;
    // Given as a flag because Repetitions() on a benchmark would add a "repeats" part to its name
    // and PrintSummary's lookups would miss. The string has to outlive Initialize, as args holds a
    // pointer into it.
    std::string repArg = "--benchmark_repetitions=5";
    if (!reps)
        args.push_back(repArg.data());
    int n = int(args.size());
    benchmark::Initialize(&n, args.data());
    MedianReporter reporter;
    // The reporter prints as usual and fills its medians during this call, so the summary can only
    // follow it.
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintSummary(reporter.medians);
    benchmark::Shutdown();
    return 0;
}
