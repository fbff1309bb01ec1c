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

namespace
{
// The two lines under the table: a tap there shares.
const int ID_SHARE = 1004;

enum
{
    DAILY_KEY_SHARE = HIGH_SCORE_KEY_COUNT,
    DAILY_KEY_PASTE,
};

// The table's keys (HighScoreScreen.cpp), and the day's own.
const KeyBinding DAILY_TABLE_KEYS[] = {
    {VK_ESCAPE, FRONT_END_KEY_MENU, false, false},  {VK_BACK, FRONT_END_KEY_MENU, false, false},
    {VK_RETURN, FRONT_END_KEY_PLAY, false, false},  {VK_UP, HIGH_SCORE_KEY_ROW, true, false},
    {VK_DOWN, HIGH_SCORE_KEY_ROW, true, false},     {VK_PRIOR, SCROLLING_KEY_SCROLL, true, false},
    {VK_NEXT, SCROLLING_KEY_SCROLL, true, false},   {VK_HOME, SCROLLING_KEY_SCROLL, true, false},
    {VK_END, SCROLLING_KEY_SCROLL, true, false},    {'S', DAILY_KEY_SHARE, false, false},
    {VK_PASTE_TEXT, DAILY_KEY_PASTE, false, false},
};

CWideString Ascii(const std::string& text)
{
    std::u16string wide(text.begin(), text.end());
    return CWideString(wide.c_str());
}
}  // namespace

CDailyScoreScreen::CDailyScoreScreen() : CHighScoreScreen(SCREEN_DAILY_SCORES) { SetKeyTable(DAILY_TABLE_KEYS); }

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
    ShowStatus(CWideString(u"S shares a result"), CWideString(u"Ctrl+V checks a shared code"));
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
        ShowStatus(CWideString(Highlighted() >= 0 ? u"No replay kept of this game" : u"Choose a row to share"));
        return false;
    }
    std::string path;
    bool saved = ShareReplay(replay, &path);
    ShowStatus(Ascii("Shared " + std::to_string(replay.score) + " points: on the clipboard"),
               saved ? CWideString(u"and in orbisk/replays") : CWideString(u"(no file could be written)"));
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
        ShowStatus(CWideString(u"Refused:"), Ascii(why));
        return;
    }
    m_pasted = replay;
    m_pastedWaits = true;
    ShowStatus(Ascii("Checked: " + std::to_string(replay.score) + " points"), CWideString(u"Enter watches it"));
}

int CDailyScoreScreen::ReadTable(CHighScoreTable& table) { return ReadDailyTable(m_day, table); }

ScreenEntry CDailyScoreScreen::PlayEntry()
{
    // Today's challenge; without a readable date, an ordinary game.
    ScreenEntry entry;
    entry.mode = TodaysChallengeDay();
    return entry;
}
