// Drawing costs of the toolkit. BM_GameLikeFrame draws a frame shaped like the
// game screen (background, masked board, 64 masked planets, text) through a
// screen's frame; its "budget_x" counter is how many times the frame fits
// into 2 % of a 30 fps frame period (above 1 = within budget). The rotation
// pair compares a turned picture drawn from its rendered surfaces with one
// that is rendered again on every frame. BM_EditFieldDraw is one frame of the
// name entry's focused field.
#include "app/Screen.h"
#include "gd205/gd205.h"
#include "ui/EditField.h"
#include "ui/ImageWidget.h"
#include "ui/Label.h"
#include "ui/NumberLabel.h"
#include "ui/RotatableImageWidget.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{

class BenchScreen : public CScreen
{
  public:
    BenchScreen() : CScreen(98, 1, 30, false, false) {}
    void OnActivate() override {}
    void OnDeactivate() override {}
    void OnUpdate(DWORD) override {}
};

std::unique_ptr<CGapiSurface> Surface(int w, int h, DWORD colour)
{
    auto s = std::make_unique<CGapiSurface>();
    s->CreateSurface(GDSURFACE_EMPTY, static_cast<DWORD>(w), static_cast<DWORD>(h));
    s->FillRect(nullptr, colour, 0, nullptr);
    return s;
}

// A picture of w x h over a round-ish grey mask.
std::unique_ptr<CGapiSurface> Masked(int w, int h, DWORD colour)
{
    auto s = Surface(w, 2 * h, colour);
    DWORD* px = s->GetBuffer();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            int dx = 2 * x - w, dy = 2 * y - h;
            int level = dx * dx + dy * dy < w * h ? 255 : 0;
            px[(h + y) * s->GetPitch() + x] = static_cast<DWORD>(level * 0x010101);
        }
    return s;
}

std::unique_ptr<CGapiBitmapFont> Font()
{
    auto font = std::make_unique<CGapiBitmapFont>();
    const int n = 95, cell = 8;
    font->CreateSurface(GDSURFACE_EMPTY, n * (cell + 1), 15);
    DWORD* px = font->GetBuffer();
    for (int i = 0; i < n; ++i)
        for (int y = 0; y < 15; ++y)
        {
            for (int x = 0; x < cell; ++x)
                px[y * font->GetPitch() + i * (cell + 1) + x] = (x + y + i) % 3 ? 0 : 0x80C0FF;
            px[y * font->GetPitch() + i * (cell + 1) + cell] = GDFONT_SEPARATOR_COLOR;
        }
    font->CreateFont(nullptr, 0, GDFONT_STRIP, nullptr);
    return font;
}

void BM_GameLikeFrame(benchmark::State& state)
{
    auto backBuffer = Surface(240, 320, 0);
    auto background = Surface(240, 320, 0x102040);
    auto board = Masked(215, 215, 0x406080);
    auto planet = Masked(25, 25, 0xC03030);
    auto font = Font();
    BenchScreen screen;
    screen.CreateResources(nullptr, backBuffer.get(), nullptr, nullptr);
    (new CImageWidget(RECT{0, 0, 240, 320}, 0, background.get(), true, false))->Attach(&screen, 0);
    (new CImageWidget(RECT{12, 60, 227, 275}, 1, board.get(), true, true))->Attach(&screen, 0);
    for (int i = 0; i < 64; ++i)
    {
        int x = 14 + (i % 8) * 27, y = 62 + (i / 8) * 27;
        (new CImageWidget(RECT{x, y, x + 25, y + 25}, 2, planet.get(), true, true))->Attach(&screen, 0);
    }
    CNumberLabel* score = new CNumberLabel(0, RECT{0, 0, 0, 0}, 3, true, 0);
    score->SetFont(font.get());
    score->SetPosition(120, 20, 1, 1);
    score->Attach(&screen, 0);
    for (int i = 0; i < 4; ++i)
    {
        CLabel* label = new CLabel(CWideString(u"Moves 12"), RECT{0, 0, 0, 0}, 3, 1, true);
        label->SetFont(font.get());
        label->SetPosition(10 + 60 * i, 300, 0, 1);
        label->Attach(&screen, 0);
    }
    DWORD tick = 0;
    int value = 0;
    for (auto _ : state)
    {
        score->SetValue(value += 10); // one text change per frame
        screen.Frame(tick += 33);
        benchmark::DoNotOptimize(backBuffer->GetBuffer()[0]);
    }
    const double budgetSeconds = 0.02 / 30.0;
    state.counters["budget_x"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * budgetSeconds, benchmark::Counter::kIsRate);
    screen.Leave();
}
BENCHMARK(BM_GameLikeFrame)->Unit(benchmark::kMicrosecond);

void RotatedDraw(benchmark::State& state, bool renderEachFrame)
{
    auto target = Surface(240, 320, 0);
    auto strip = Masked(41, 14, 0x30C030);
    CRotatableImageWidget w(RECT{0, 0, 41, 14}, 0, strip.get(), true, true);
    w.SetPosition(120, 160, 1, 1);
    w.SetTransform(90, 100);
    w.Draw(target.get());
    for (auto _ : state)
    {
        if (renderEachFrame)
            w.SetFrame(0); // marks the picture for a new render
        w.Draw(target.get());
        benchmark::DoNotOptimize(target->GetBuffer()[0]);
    }
}
void BM_RotatedCached(benchmark::State& state) { RotatedDraw(state, false); }
void BM_RotatedRenderedEachFrame(benchmark::State& state) { RotatedDraw(state, true); }
BENCHMARK(BM_RotatedCached);
BENCHMARK(BM_RotatedRenderedEachFrame);

void BM_EditFieldDraw(benchmark::State& state)
{
    auto target = Surface(240, 320, 0);
    auto font = Font();
    CEditField field(RECT{10, 92, 90, 108}, 3, true);
    field.SetFontAndSpacing(font.get(), 2);
    field.SetMaxLength(10);
    field.SetText(CWideString(u"Annabelle"));
    SetFocusedEditField(&field);
    for (auto _ : state)
    {
        field.Draw(target.get());
        benchmark::DoNotOptimize(target->GetBuffer()[0]);
    }
    SetFocusedEditField(nullptr);
}
BENCHMARK(BM_EditFieldDraw);

} // namespace

BENCHMARK_MAIN();
