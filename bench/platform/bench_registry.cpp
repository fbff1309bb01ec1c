// The registry file at sizes far beyond the program's own: files of 10,000
// and 160,000 settings values, and of as many record subkeys, read, loaded
// into the settings store, written back and saved, as the program does from
// its start to its exit. Printed: the time per value (or subkey) of the large
// file over that of the small one (budget: at most 2, i.e. the work grows
// linearly), and the time the largest file the registry accepts takes from
// the start of reading to the filled settings store, the part of the start
// that comes before the opening's logo.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/registry_file.h"
#include "platform/testcontrol.h"
#include "platform/windows.h"
#include "support/Settings.h"

namespace
{

const WCHAR kSettingsKey[] = u"Software\\Velmora\\Orbisk";
const char kSettingsLine[] = "[HKEY_CURRENT_USER\\Software\\Velmora\\Orbisk]\n";

// A folder of this run's own (in memory where there is one: the saves force
// their files to disk, and a disk's speed is not the registry's).
std::string Folder()
{
    static std::string folder = [] {
        char shm[] = "/dev/shm/orbisk-bench-registry-XXXXXX";
        char tmp[] = "/tmp/orbisk-bench-registry-XXXXXX";
        if (mkdtemp(shm))
            return std::string(shm);
        return std::string(mkdtemp(tmp) ? tmp : "");
    }();
    return folder;
}

void RemoveFolder()
{
    std::error_code ignored;
    if (!Folder().empty())
        std::filesystem::remove_all(Folder(), ignored);
}

std::string Head()
{
    return "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software]\n\n[HKEY_CURRENT_USER\\Software\\Velmora]\n\n" +
           std::string(kSettingsLine);
}

// count settings values in the settings key, after the program's own four.
std::string ValuesFile(size_t count)
{
    std::string text = Head() + "\"SOUND_ONOFF\"=dword:00000001\n\"SOUND_VOLUME\"=dword:00000020\n"
                                "\"MUSIC_ONOFF\"=dword:00000001\n\"MUSIC_VOLUME\"=dword:00000020\n";
    char line[64];
    for (size_t i = 0; i < count; ++i)
    {
        std::snprintf(line, sizeof line, "\"VALUE_%07zu\"=dword:%08zx\n", i, i);
        text += line;
    }
    return text;
}

// count record subkeys in the table's key, each with a score (whole records
// of 160,000 would not fit in the largest file the registry reads).
std::string SubkeysFile(size_t count)
{
    std::string text = Head() + "\n[HKEY_CURRENT_USER\\Software\\Velmora\\Orbisk\\Tournaments]\n\n"
                                "[HKEY_CURRENT_USER\\Software\\Velmora\\Orbisk\\Tournaments\\0]\n";
    char record[256];
    for (size_t i = 0; i < count; ++i)
    {
        std::snprintf(record, sizeof record,
                      "\n[HKEY_CURRENT_USER\\Software\\Velmora\\Orbisk\\Tournaments\\0\\%zu]\n"
                      "\"RECORD_SCORE\"=dword:%08zx\n",
                      i, i);
        text += record;
    }
    return text;
}

// The largest file of settings values that the registry still reads.
std::string LargestFile(size_t* count)
{
    const size_t line = std::string("\"VALUE_0000000\"=dword:00000000\n").size();
    *count = (platform_detail::kMaxFileSize - ValuesFile(0).size()) / line;
    return ValuesFile(*count);
}

std::string WriteOut(const std::string& name, const std::string& text)
{
    const std::string path = Folder() + "/" + name + ".reg";
    if (FILE* file = std::fopen(path.c_str(), "wb"))
    {
        std::fwrite(text.data(), 1, text.size(), file);
        std::fclose(file);
    }
    return path;
}

// The part of the start before the opening: the file read, the settings
// store filled from it, the first screen's four settings read. false when
// the file was not read (and so was moved aside).
bool LoadAsTheProgramStarts(const std::string& file, CSettings& store)
{
    TestRegistryUseFile(file);
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    store.Load(HKEY_CURRENT_USER, kSettingsKey);
    for (const WCHAR* name : {u"SOUND_ONOFF", u"SOUND_VOLUME", u"MUSIC_ONOFF", u"MUSIC_VOLUME"})
        benchmark::DoNotOptimize(store.GetOrAddNumber(name, 1, 64));
    return true;
}

// Start to exit: loaded, one setting changed, everything saved.
void BM_LoadAndSave(benchmark::State& state, bool subkeys)
{
    const size_t count = (size_t)state.range(0);
    const std::string name = (subkeys ? "subkeys-" : "values-") + std::to_string(count);
    const std::string master = WriteOut(name + "-master", subkeys ? SubkeysFile(count) : ValuesFile(count));
    const std::string work = Folder() + "/" + name + ".reg";
    std::string text;
    {
        FILE* in = std::fopen(master.c_str(), "rb");
        for (int c; in && (c = std::fgetc(in)) != EOF;)
            text.push_back((char)c);
        if (in)
            std::fclose(in);
    }
    DWORD n = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        WriteOut(name, text); // each round reads the same file
        state.ResumeTiming();
        CSettings store;
        if (!LoadAsTheProgramStarts(work, store))
        {
            state.SkipWithError("the file was not read");
            break;
        }
        store.SetDword(u"SOUND_VOLUME", ++n % 64);
        if (!store.Save(HKEY_CURRENT_USER, kSettingsKey, true))
        {
            state.SkipWithError("save failed");
            break;
        }
    }
    state.SetItemsProcessed((int64_t)(state.iterations() * count));
    state.counters["file_MB"] = (double)text.size() / 1e6;
    unlink(master.c_str());
    unlink(work.c_str());
}
BENCHMARK_CAPTURE(BM_LoadAndSave, values, false)->Arg(10000)->Arg(160000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoadAndSave, subkeys, true)->Arg(10000)->Arg(160000)->Unit(benchmark::kMillisecond);

// The largest accepted file, up to the filled settings store.
void BM_LoadLargest(benchmark::State& state)
{
    size_t count = 0;
    const std::string file = WriteOut("largest", LargestFile(&count));
    for (auto _ : state)
    {
        CSettings store;
        if (!LoadAsTheProgramStarts(file, store) || store.Count() < (int)count)
        {
            state.SkipWithError("the largest file was not read");
            break;
        }
    }
    state.counters["values"] = (double)count;
    unlink(file.c_str());
}
BENCHMARK(BM_LoadLargest)->Unit(benchmark::kMillisecond);

// Keeps the median real time of each benchmark (by name, without the
// aggregate's suffix).
class MedianReporter : public benchmark::ConsoleReporter
{
public:
    std::map<std::string, double> medians;
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                medians[run.run_name.function_name + "/" + run.run_name.args] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

int main(int argc, char** argv)
{
    std::vector<char*> args(argv, argv + argc);
    std::string reps = "--benchmark_repetitions=5";
    std::string aggregates = "--benchmark_report_aggregates_only=true";
    args.push_back(reps.data());
    args.push_back(aggregates.data());
    int n = (int)args.size();
    benchmark::Initialize(&n, args.data());
    if (Folder().empty())
        return 1;
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto get = [&](const std::string& key) {
        auto found = reporter.medians.find(key);
        return found == reporter.medians.end() ? 0.0 : found->second;
    };
    for (const char* shape : {"values", "subkeys"})
    {
        const double small = get(std::string("BM_LoadAndSave/") + shape + "/10000") / 10000;
        const double large = get(std::string("BM_LoadAndSave/") + shape + "/160000") / 160000;
        if (small > 0 && large > 0)
            std::printf("%-8s 160,000 against 10,000: time per item x %.2f (budget: at most 2)\n", shape,
                        large / small);
    }
    if (const double largest = get("BM_LoadLargest/"); largest > 0)
        std::printf("largest accepted file (16 MB of values): %.0f ms from reading to the filled store, "
                    "%.1f frames of 33 ms\n",
                    largest, largest / 33.3);
    benchmark::Shutdown();
    RemoveFolder();
    return 0;
}
