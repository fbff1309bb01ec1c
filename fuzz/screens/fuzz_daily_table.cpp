// Registry files of any content under the daily tournament key: the day's
// table must read at most its eleven best, the qualifying rule must agree
// with what a write stores, and a write must leave the key within its limits.
#include <string>

#include "fuzz/screens/RegistryInput.h"
#include "platform/testcontrol.h"
#include "platform/windows.h"
#include "records/DailyRecords.h"
#include "support/Helpers.h"
#include "support/RegKey.h"
#include "support/RegistryLayout.h"

namespace {

const char HEADER[] =
    "REGEDIT4\n\n"
    "[HKEY_CURRENT_USER\\" DAILY_TOURNAMENT_KEY_TEXT "]\n\n";

// 21 December 2026, as the corpus dates its records.
const DWORD DAY = 224038080u;

int Subkeys()
{
    CRegKey key;
    return key.Open(HKEY_CURRENT_USER, DAILY_TOURNAMENT_KEY_PATH) ? (int)key.SubKeyCount() : -1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const BOOL clock = [] {
        SYSTEMTIME noon = {};
        noon.wYear = 2026;
        noon.wMonth = 12;
        noon.wDay = 21;
        noon.wHour = 12;
        return TestSetLocalTime(&noon);
    }();
    (void)clock;

    if (!fuzzinput::UseRegistryText("fuzz_daily_table", HEADER, data, size))
        return 0;

    CHighScoreTable table;
    int count = ReadDailyTable(DAY, table);
    if (count != table.Count() || count > DAILY_RECORDS_PER_DAY)
        std::abort();
    for (int i = 1; i < count; i++)
        if (table.At(i - 1)->score < table.At(i)->score)
            std::abort();

    DWORD score = size > 0 ? (DWORD)data[0] * 4000u : 0u;
    bool qualifies = QualifiesForDailyTable(DAY, score);
    bool stored = SaveDailyRecord(DAY, score, u"fuzz");
    if (qualifies != stored)
        std::abort();
    if (stored && Subkeys() > DAILY_RECORDS_PER_DAY * DAILY_DAYS_KEPT)
        std::abort();
    if (ReadDailyTable(DAY, table) > DAILY_RECORDS_PER_DAY)
        std::abort();
    return 0;
}
