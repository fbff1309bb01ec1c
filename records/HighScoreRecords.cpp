/*
 * Stores ordinary high scores as registry subkeys and loads them into a sorted table in memory. A
 * save works on a fixed set of named slots: their state is read, a slot is chosen from that
 * snapshot, and its subkey is written. Reading the table ignores the slot names and walks whatever
 * subkeys the key holds, leaving order and trimming to Insert. Enumeration order settles equal
 * scores on both paths.
 */
#include "records/HighScoreRecords.h"

#include "platform/windows.h"
#include "support/Helpers.h"
#include "support/RegKey.h"

// A free slot wins whatever the score, so even 0 gets in until all are taken. After that, if slots
// 2 and 7 share the lowest score 500 with table orders 4 and 9, a new 500 takes slot 7 and 499
// gets -1.
int ChooseRecordSlot(const RecordSlot slots[RECORD_SLOT_COUNT], DWORD score)
{
    for (int n = 0; n < RECORD_SLOT_COUNT; n++)
    {
        if (!slots[n].exists)
            return n;
    }

    // All taken: the lowest record, the last one in table order.
    int lowest = 0;
    for (int n = 1; n < RECORD_SLOT_COUNT; n++)
    {
        const RecordSlot& s = slots[n];
        const RecordSlot& l = slots[lowest];
        if (s.score < l.score || (s.score == l.score && s.tableOrder > l.tableOrder))
            lowest = n;
    }
    return score >= slots[lowest].score ? lowest : -1;
}

bool ScoreQualifies(const RecordSlot slots[RECORD_SLOT_COUNT], DWORD score)
{
    return ChooseRecordSlot(slots, score) >= 0;
}

// Expects scores in descending order. Equal scores stay ahead of the new one: 700 into {900, 700,
// 700, 400} gives 3.
int SortedRecordIndex(const DWORD* scores, int count, DWORD score)
{
    for (int i = 0; i < count; i++)
    {
        if (scores[i] < score)
            return i;
    }
    return count;
}

// ---------------------------------------------------------------------------
// Registry side.

namespace {

const WCHAR* const SLOT_NAMES[RECORD_SLOT_COUNT] = {
    u"0", u"1", u"2", u"3", u"4", u"5", u"6", u"7", u"8", u"9", u"10",
};

CWideString SubkeyPath(const WCHAR* name)
{
    CWideString path(TOURNAMENT_KEY_PATH);
    path.Append(u"\\");
    path.Append(name);
    return path;
}

// A subkey name that would reach outside the tournament key, or that the
// registry could not open as one subkey, is not read.
bool IsPlainSubkeyName(const CWideString& name)
{
    return name.Length() > 0 && name.FindChar(u'\\') < 0;
}

}  // namespace

void ReadRecordSlots(RecordSlot slots[RECORD_SLOT_COUNT])
{
    for (int n = 0; n < RECORD_SLOT_COUNT; n++)
        slots[n] = RecordSlot{false, 0, 0};

    CRegKey tournament;
    if (!tournament.Open(HKEY_CURRENT_USER, TOURNAMENT_KEY_PATH))
        return;

    // Where each slot comes in enumeration, for the order of equal scores.
    int order[RECORD_SLOT_COUNT];
    // These start values lie above every enumeration index, so they also mark a slot as not yet
    // seen, and a slot beyond the enumeration limit ranks last among equals.
    for (int n = 0; n < RECORD_SLOT_COUNT; n++)
        order[n] = HIGH_SCORE_TABLE_MAX_SUBKEYS + n;
    CWideString name;
    for (int i = 0; i < HIGH_SCORE_TABLE_MAX_SUBKEYS && tournament.EnumKey((DWORD)i, name); i++)
    {
        for (int n = 0; n < RECORD_SLOT_COUNT; n++)
        {
            if (order[n] >= HIGH_SCORE_TABLE_MAX_SUBKEYS && CWideString::Equals(name, SLOT_NAMES[n]))
                order[n] = i;
        }
    }

    // Slots are opened by name, not taken from the enumeration, so one that lies past its limit is
    // still found and not mistaken for free.
    for (int n = 0; n < RECORD_SLOT_COUNT; n++)
    {
        CRegKey record;
        if (!record.Open(HKEY_CURRENT_USER, SubkeyPath(SLOT_NAMES[n]).CStr()))
            continue;
        DWORD score = 0;
        // An unreadable score counts as 0 but the slot still exists, so it is used only once no
        // slot is free.
        if (!record.GetDword(RECORD_SCORE_VALUE, score))
            score = 0;
        slots[n] = RecordSlot{true, score, order[n]};
    }
}

bool QualifiesForHighScores(DWORD score)
{
    RecordSlot slots[RECORD_SLOT_COUNT];
    ReadRecordSlots(slots);
    return ScoreQualifies(slots, score);
}

bool SaveHighScoreRecord(DWORD score, DWORD finishDate, const WCHAR* name, const std::vector<BYTE>& replay)
{
    CRegKey tournament;
    if (!tournament.Create(HKEY_CURRENT_USER, TOURNAMENT_KEY_PATH))
        return false;

    RecordSlot slots[RECORD_SLOT_COUNT];
    ReadRecordSlots(slots);
    // Chosen again from a fresh read, so the save does not depend on an earlier
    // QualifiesForHighScores call.
    int n = ChooseRecordSlot(slots, score);
    if (n < 0)
        return false;

    CRegKey record;
    if (!record.Create(HKEY_CURRENT_USER, SubkeyPath(SLOT_NAMES[n]).CStr()))
        return false;
    bool stored = record.SetDword(RECORD_SCORE_VALUE, score);
    // The call stands before "&& stored" so that each value is attempted even after an earlier one
    // failed.
    stored = record.SetDword(RECORD_DATE_VALUE, finishDate) && stored;
    stored = record.SetString(RECORD_NAME_VALUE, name ? name : u"") && stored;
    // Called for an empty replay too; skipping it would leave a replaced record's replay beside
    // the new score.
    stored = record.SetBinary(RECORD_REPLAY_VALUE, replay.data(), (DWORD)replay.size()) && stored;
    return stored;
}

// ---------------------------------------------------------------------------
// The table.

CHighScoreTable::~CHighScoreTable()
{
    Clear();
}

// The table owns its records through raw pointers, so they are deleted before the array forgets
// them.
void CHighScoreTable::Clear()
{
    for (int i = m_records.Count() - 1; i >= 0; i--)
        delete m_records[i];
    m_records.Clear();
    m_enumerated = 0;
}

void CHighScoreTable::Insert(const HighScoreRecord& record)
{
    int at = m_records.Count();
    for (int i = 0; i < m_records.Count(); i++)
    {
        if (m_records[i]->score < record.score)
        {
            at = i;
            break;
        }
    }
    // Only a full table with no lower score gets here, so a tie with the last row does not enter.
    if (at >= HIGH_SCORE_TABLE_MAX_ROWS)
        return;

    HighScoreRecord* copy = new HighScoreRecord(record);
    if (!m_records.InsertAt(at, copy))
    {
        delete copy;
        return;
    }
    if (m_records.Count() > HIGH_SCORE_TABLE_MAX_ROWS)
    {
        // The insertion left one row too many; the last is freed while the array still holds its
        // pointer.
        delete m_records[m_records.Count() - 1];
        m_records.RemoveAt(m_records.Count() - 1);
    }
}

// Returns how many subkeys were enumerated, including those skipped or unreadable, which can
// exceed the rows held.
int CHighScoreTable::Read()
{
    Clear();

    CRegKey tournament;
    if (!tournament.Open(HKEY_CURRENT_USER, TOURNAMENT_KEY_PATH))
        return 0;

    CWideString name;
    int k = 0;
    while (k < HIGH_SCORE_TABLE_MAX_SUBKEYS && tournament.EnumKey((DWORD)k, name))
    {
        // Advanced before the checks, since a continue would otherwise fetch the same subkey
        // forever.
        k++;
        if (!IsPlainSubkeyName(name))
            continue;
        CRegKey subkey;
        if (!subkey.Open(HKEY_CURRENT_USER, SubkeyPath(name.CStr()).CStr()))
            continue;

        HighScoreRecord record;
        if (!subkey.GetDword(RECORD_SCORE_VALUE, record.score))
            record.score = 0;
        if (!subkey.GetDword(RECORD_DATE_VALUE, record.finishDate))
            record.finishDate = 0;
        CWideString text;
        if (subkey.GetString(RECORD_NAME_VALUE, text))
            record.name = text.Left(HIGH_SCORE_SHOWN_NAME_MAX_LENGTH);
        subkey.GetBinary(RECORD_REPLAY_VALUE, record.replay, RECORD_REPLAY_MAX_BYTES);
        Insert(record);
    }
    m_enumerated = k;
    return k;
}

CWideString RecordDateText(DWORD stamp)
{
    return FormatDate(stamp);
}
