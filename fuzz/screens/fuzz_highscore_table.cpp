// Registry files of any content under the tournament key: the table must
// read, sort and draw whatever it finds, and the choice of a record's subkey
// must agree with the rule for a qualifying score.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "gd205/CGapiBitmapFont.h"
#include "platform/registry_file.h"
#include "platform/testcontrol.h"
#include "screens/HighScoreRecords.h"
#include "screens/HighScoreScreen.h"
#include "ui/CanvasWidget.h"
#include "ui/ResourceCache.h"

namespace {

const char HEADER[] =
    "REGEDIT4\n\n"
    "[HKEY_CURRENT_USER\\Software\\Velmora\\Orbisk\\Tournaments\\0]\n\n";

const std::string& FilePath()
{
    static const std::string path = "/tmp/fuzz_highscore_table_" + std::to_string(getpid()) + ".reg";
    return path;
}

void RemoveFile()
{
    std::remove(FilePath().c_str());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string& path = FilePath();
    static const int removed = std::atexit(RemoveFile);
    (void)removed;
    static CGapiBitmapFont* font = GetBitmapFont(175, u"GIF", COLORKEY_FROM_PIXEL, nullptr);

    std::string text = std::string(HEADER) + std::string(reinterpret_cast<const char*>(data), size);
    // Files the registry would refuse are kept aside by it; only readable
    // ones are handed over.
    platform_detail::RegNode root;
    std::string error;
    if (!platform_detail::ParseRegistryText(text, &root, &error))
        return 0;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return 0;
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
    TestRegistryUseFile(path);

    CHighScoreTable table;
    int k = table.Read();
    if (table.Count() > k || table.Count() > HIGH_SCORE_TABLE_MAX_ROWS)
        std::abort();
    for (int i = 1; i < table.Count(); i++)
        if (table.At(i - 1)->score < table.At(i)->score)
            std::abort();
    int rows = k < HIGH_SCORE_TABLE_MAX_ROWS ? k : HIGH_SCORE_TABLE_MAX_ROWS;
    delete CHighScoreScreen::BuildList(table, TABLE_HEIGHT_PER_SUBKEY * rows, font);

    RecordSlot slots[RECORD_SLOT_COUNT];
    ReadRecordSlots(slots);
    for (DWORD score : {0u, 1u, 1000u, 0xFFFFFFFFu})
    {
        int n = ChooseRecordSlot(slots, score);
        if (n < -1 || n >= RECORD_SLOT_COUNT || (n >= 0) != QualifiesForHighScores(score))
            std::abort();
    }
    return 0;
}
