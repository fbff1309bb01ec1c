// Registry files of any content under the tournament key: the table must
// read, sort and draw whatever it finds, and the choice of a record's subkey
// must agree with the rule for a qualifying score.
#include <string>

#include "fuzz/screens/RegistryInput.h"
#include "gd205/CGapiBitmapFont.h"
#include "platform/testcontrol.h"
#include "records/HighScoreRecords.h"
#include "screens/HighScoreScreen.h"
#include "ui/CanvasWidget.h"
#include "ui/ResourceCache.h"
#include "support/RegistryLayout.h"

namespace {

const char HEADER[] =
    "REGEDIT4\n\n"
    "[HKEY_CURRENT_USER\\" TOURNAMENT_KEY_TEXT "]\n\n";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static CGapiBitmapFont* font = GetBitmapFont(175, u"GIF", COLORKEY_FROM_PIXEL, nullptr);

    if (!fuzzinput::UseRegistryText("fuzz_highscore_table", HEADER, data, size))
        return 0;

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
