// Replays of any bytes and codes of any text. The first byte says how the
// rest is read: as a replay's bytes, as the bytes with a checksum made to
// fit (so that the values inside are reached), or as a shared code. A
// replay read either way encodes to the same bytes again, and playing it
// through the rules ends without a fault and leaves the grid in play as it
// was.
#include <zlib.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "game/PlanetField.h"
#include "game/Random.h"
#include "game/Replay.h"
#include "game/ReplayRun.h"

namespace
{
void Check(const CReplay& replay)
{
    std::vector<BYTE> bytes;
    if (!EncodeReplay(replay, &bytes))
        std::abort();
    CReplay again;
    if (!DecodeReplay(bytes.data(), bytes.size(), &again, nullptr) || !(again == replay))
        std::abort();
    CReplay fromCode;
    if (!DecodeReplayCode(EncodeReplayCode(replay), &fromCode, nullptr) || !(fromCode == replay))
        std::abort();

    // Long runs are the benchmark's; a fuzzed one stays short.
    if (replay.actions.size() > 4000)
        return;
    int before[FIELD_CELLS];
    for (int n = 0; n < FIELD_CELLS; ++n)
        before[n] = CPlanetField::Cell(n / 8, n % 8);
    ReplayOutcome outcome = RunReplay(replay);
    if (outcome.ok && (outcome.score != replay.score || !outcome.ended))
        std::abort();
    for (int n = 0; n < FIELD_CELLS; ++n)
        if (CPlanetField::Cell(n / 8, n % 8) != before[n])
            std::abort();
    std::string line;
    CheckSharedReplay(replay, 224038080, &line);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const BYTE* body = data + 1;
    size_t length = size - 1;
    CReplay replay;
    const char* why = nullptr;
    switch (data[0] % 3)
    {
    case 0:
        if (DecodeReplay(body, length, &replay, &why))
            Check(replay);
        break;
    case 1:
    {
        std::vector<BYTE> fitted(body, body + length);
        if (fitted.size() >= 4)
        {
            DWORD crc = (DWORD)crc32(crc32(0L, Z_NULL, 0), fitted.data(), (uInt)(fitted.size() - 4));
            for (int i = 0; i < 4; ++i)
                fitted[fitted.size() - 4 + i] = (BYTE)(crc >> (8 * i));
        }
        if (DecodeReplay(fitted.data(), fitted.size(), &replay, &why))
            Check(replay);
        break;
    }
    default:
    {
        std::string reason;
        if (DecodeReplayCode(std::string((const char*)body, length), &replay, &reason))
            Check(replay);
        break;
    }
    }
    return 0;
}
