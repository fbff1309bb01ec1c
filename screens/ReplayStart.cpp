/*
 * Turns the replay argument of the command line into a game to watch. PrepareReplayStart reads the
 * argument as a file if it can and otherwise takes it as the code itself. CheckReplayText decodes
 * and checks it, and only a replay that passes is handed on with SetReplayToWatch.
 */
#include "screens/ReplayStart.h"

#include "app/Screen.h"
#include "game/DailyChallenge.h"
#include "game/Replay.h"
#include "game/ReplayRun.h"
#include "game/ReplayWatch.h"
#include "platform/utf8.h"

#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <iterator>

namespace
{
// A shared file is a line or two; anything much larger is not one.
const long kLargestShareFile = (long)REPLAY_MAX_CODE + 4096;

// False does not stop the start: the caller then treats the argument as the code. That covers a
// missing path, a folder and a file that is too large.
bool ReadShareFile(const std::string& path, std::string* text)
{
    struct stat info;
    if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > kLargestShareFile)
        return false;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    text->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}
}  // namespace

bool CheckReplayText(const std::string& text, unsigned long today, CReplay* replay, std::string* line)
{
    std::string why;
    if (!DecodeReplayCode(text, replay, &why))
    {
        *line = "refused: " + why;
        return false;
    }
    // A mode other than 0 marks a challenge game.
    if (replay->mode)
    {
        bool ok = CheckSharedReplay(*replay, (DWORD)today, line);
        if (ok)
        {
            CWideString date = ChallengeCaption(replay->mode);
            *line += " of " + utf8::FromUtf16(date.CStr() + 6, (size_t)(date.Length() > 6 ? date.Length() - 6 : 0));
        }
        return ok;
    }
    ReplayOutcome outcome = RunReplay(*replay);
    *line = outcome.ok ? "checked: an ordinary game of " + std::to_string(replay->score) + " points"
                       : "refused: " + outcome.reason;
    return outcome.ok;
}

int PrepareReplayStart(const std::string& codeOrFile)
{
    std::string text;
    if (!ReadShareFile(codeOrFile, &text))
        text = codeOrFile;
    CReplay replay;
    std::string line;
    if (!CheckReplayText(text, TodaysChallengeDay(), &replay, &line))
    {
        std::fprintf(stderr, "orbisk: %s\n", line.c_str());
        return 1;
    }
    std::printf("orbisk: %s\n", line.c_str());
    // Sends the line out now, as output to a pipe or file would otherwise wait in the buffer while
    // the game runs.
    std::fflush(stdout);
    SetReplayToWatch(replay, replay.mode ? SCREEN_DAILY_SCORES : SCREEN_HIGHSCORES);
    return 0;
}
