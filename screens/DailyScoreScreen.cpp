#include "screens/DailyScoreScreen.h"

#include "game/DailyChallenge.h"
#include "game/ReplayWatch.h"
#include "game/ShareResult.h"
#include "platform/windows.h"
#include "records/DailyRecords.h"
#include "screens/ReplayStart.h"
#include "ui/BoxWidget.h"
#include "ui/Label.h"

#include <string>
#include "support/Translate.h"

namespace
{
// The two lines under the table: a tap there shares.
const int ID_SHARE = 1004;

enum
{
    DAILY_KEY_SHARE = HIGH_SCORE_KEY_COUNT,
    DAILY_KEY_PASTE,
};

// The day's own keys, beside those of the hall of fame.
const KeyBinding DAILY_TABLE_KEYS[] = {
    {'S', DAILY_KEY_SHARE, false, false},
    {VK_PASTE_TEXT, DAILY_KEY_PASTE, false, false},
};

CWideString Ascii(const std::string& text)
{
    std::u16string wide(text.begin(), text.end());
    return CWideString(wide.c_str());
}

// A text with its "%s" filled in by a number.
CWideString WithNumber(const WCHAR* pattern, unsigned long long number)
{
    std::u16string text(pattern);
    const std::string digits = std::to_string(number);
    const size_t at = text.find(u"%s");
    if (at != std::u16string::npos)
        text.replace(at, 2, std::u16string(digits.begin(), digits.end()));
    return CWideString(text.c_str());
}
}  // namespace

CDailyScoreScreen::CDailyScoreScreen() : CHighScoreScreen(SCREEN_DAILY_SCORES) { SetAddedKeyTable(DAILY_TABLE_KEYS); }

void CDailyScoreScreen::OnActivate()
{
    // The day the switch here named (the challenge game just played); today's
    // otherwise.
    m_day = ChallengeDayOf(GetEntry().mode);
    if (m_day == ORDINARY_GAME)
        m_day = TodaysChallengeDay();
    CHighScoreScreen::OnActivate();

    CLabel* caption = new CLabel(ChallengeCaption(m_day), RECT{0, 0, 0, 0}, 4, 1, true);
    caption->SetFont(GetFont(FONT_FRONT));
    caption->SetPosition(120, 91, ALIGN_CENTER, ALIGN_CENTER);
    caption->Attach(this, 0);

    CBoxWidget* share = new CBoxWidget(RECT{20, 278, 220, 306}, 12, PANEL_FILL, true);
    share->SetOpacity(0);
    share->Attach(this, ID_SHARE);
    m_pastedWaits = false;
    // TRANSLATORS: the day's table, the two lines under it (centred, at most 200 pixels
    // each, narrow font): what the keys S and Ctrl+V do.
    ShowStatus(CWideString(Tr(u"S shares a result")), CWideString(Tr(u"Ctrl+V checks a shared code")));
}

void CDailyScoreScreen::OnDeactivate()
{
    m_pastedWaits = false;
    m_pasted = CReplay();
    CHighScoreScreen::OnDeactivate();
}

void CDailyScoreScreen::OnWidgetPressed(CWidget* widget, int x, int y)
{
    if (widget && widget->GetId() == ID_SHARE)
    {
        if (m_pastedWaits)
        {
            SetReplayToWatch(m_pasted, GetId());
            ScreenEntry entry;
            entry.mode = m_pasted.mode;
            RequestSwitch(SCREEN_GAME, entry);
        }
        else
            Share();
        return;
    }
    CHighScoreScreen::OnWidgetPressed(widget, x, y);
}

void CDailyScoreScreen::OnKeyAction(int action, DWORD virtualKey, bool repeat)
{
    switch (action)
    {
    case DAILY_KEY_SHARE:
        Share();
        return;
    case DAILY_KEY_PASTE:
    {
        std::string text;
        if (PlatformTakePastedText(&text))
            CheckPastedText(text);
        return;
    }
    case FRONT_END_KEY_PLAY:
        if (m_pastedWaits && Highlighted() < 0)
        {
            SetReplayToWatch(m_pasted, GetId());
            ScreenEntry entry;
            entry.mode = m_pasted.mode;
            RequestSwitch(SCREEN_GAME, entry);
            return;
        }
        break;
    default:
        break;
    }
    CHighScoreScreen::OnKeyAction(action, virtualKey, repeat);
}

bool CDailyScoreScreen::Share()
{
    CReplay replay;
    bool found = false;
    if (const HighScoreRecord* record = GetTable().At(Highlighted()))
    {
        found = !record->replay.empty() &&
                DecodeReplay(record->replay.data(), record->replay.size(), &replay, nullptr);
        if (found && replay.name.empty())
            replay.name.assign(record->name.CStr(), (size_t)record->name.Length());
    }
    else
        found = FinishedReplayOf(m_day, &replay);
    if (!found)
    {
        // TRANSLATORS: the day's table, under it: at most 200 pixels, narrow font.
        ShowStatus(CWideString(Highlighted() >= 0 ? Tr(u"No replay kept of this game") : Tr(u"Choose a row to share")));
        return false;
    }
    std::string path;
    bool saved = ShareReplay(replay, &path);
    // TRANSLATORS: the day's table, under it, once a result is shared: at most 200 pixels,
    // narrow font; %s is the score.
    ShowStatus(WithNumber(Tr(u"Shared %s points: on the clipboard"), replay.score),
               saved ? CWideString(Tr(u"and in orbisk/replays")) : CWideString(Tr(u"(no file could be written)")));
    return true;
}

void CDailyScoreScreen::CheckPastedText(const std::string& text)
{
    // A refused code changes nothing but this line.
    CReplay replay;
    std::string line;
    bool ok = CheckReplayText(text, TodaysChallengeDay(), &replay, &line);
    if (!ok)
    {
        std::string why = line.rfind("refused: ", 0) == 0 ? line.substr(9) : line;
        // TRANSLATORS: the day's table, under it, before why a pasted code was refused.
        ShowStatus(CWideString(Tr(u"Refused:")), Ascii(why));
        return;
    }
    m_pasted = replay;
    m_pastedWaits = true;
    // TRANSLATORS: the day's table, under it, once a pasted code checks out: at most 200
    // pixels each, narrow font; %s is the score.
    ShowStatus(WithNumber(Tr(u"Checked: %s points"), replay.score), CWideString(Tr(u"Enter watches it")));
}

int CDailyScoreScreen::ReadTable(CHighScoreTable& table) { return ReadDailyTable(m_day, table); }

ScreenEntry CDailyScoreScreen::PlayEntry()
{
    // Today's challenge; without a readable date, an ordinary game.
    ScreenEntry entry;
    entry.mode = TodaysChallengeDay();
    return entry;
}
