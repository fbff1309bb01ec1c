/*
 * Works out registry slots and list places from arrays the caller has filled, keeping no state of
 * its own.
 */
#include "screens/HighScoreRecords.h"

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
        // Of two records at 20 with table orders 3 and 7, the one at 7 counts as lowest.
        if (s.score < l.score || (s.score == l.score && s.tableOrder > l.tableOrder))
            lowest = n;
    }
    return score >= slots[lowest].score ? lowest : -1;
}

bool ScoreQualifies(const RecordSlot slots[RECORD_SLOT_COUNT], DWORD score)
{
    return ChooseRecordSlot(slots, score) >= 0;
}

int SortedRecordIndex(const DWORD* scores, int count, DWORD score)
{
    for (int i = 0; i < count; i++)
    {
        // For scores 50, 30, 10, a new 30 goes to index 2, behind its equal.
        if (scores[i] < score)
            return i;
    }
    return count;
}
