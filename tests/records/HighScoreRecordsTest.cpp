#include "records/HighScoreRecords.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

namespace {

// Inserts the scores one after the other as the table does and gives back
// the enumeration positions of the records in table order.
std::vector<int> TableOrderOf(std::initializer_list<DWORD> enumerated)
{
    std::vector<DWORD> scores;
    std::vector<int> origin;
    int position = 0;
    for (DWORD s : enumerated)
    {
        int at = SortedRecordIndex(scores.data(), (int)scores.size(), s);
        scores.insert(scores.begin() + at, s);
        origin.insert(origin.begin() + at, position++);
    }
    return origin;
}

TEST(HighScoreSorting, DescendingUnsignedEqualScoresKeepEnumerationOrder)
{
    struct Case
    {
        std::initializer_list<DWORD> scores;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {{500, 1200, 1200, 80}, {1, 2, 0, 3}},
        {{}, {}},
        {{7, 7, 7}, {0, 1, 2}},
        // A score with the top bit set is the highest, not a negative one.
        {{5, 0x80000000u, 0xFFFFFFFFu, 0}, {2, 1, 0, 3}},
        {{1, 2, 3}, {2, 1, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TableOrderOf(c.scores), c.expected);
}

struct Slots
{
    RecordSlot slot[RECORD_SLOT_COUNT];

    // Every slot taken, score 100 + 10 n, enumerated in numeric order.
    static Slots Full()
    {
        Slots s;
        for (int n = 0; n < RECORD_SLOT_COUNT; n++)
            s.slot[n] = RecordSlot{true, DWORD(100 + 10 * n), n};
        return s;
    }
};

TEST(HighScoreSlots, FirstFreeSlotWhileTheTableIsNotFull)
{
    Slots empty{};
    EXPECT_EQ(ChooseRecordSlot(empty.slot, 0), 0);

    Slots gap = Slots::Full();
    gap.slot[3].exists = false;
    gap.slot[5].exists = false;
    EXPECT_EQ(ChooseRecordSlot(gap.slot, 0), 3);

    // With 0..9 present, slot 10 is the free one, even for a score of 0.
    Slots ten = Slots::Full();
    ten.slot[10].exists = false;
    EXPECT_EQ(ChooseRecordSlot(ten.slot, 0), 10);
    EXPECT_TRUE(ScoreQualifies(ten.slot, 0));
}

TEST(HighScoreSlots, FullTableReplacesTheLowestOnlyForAScoreAtLeastAsHigh)
{
    Slots full = Slots::Full();
    // Put the best score into slot 10: a later low score must not touch it.
    full.slot[10].score = 900000;
    full.slot[4].score = 50;  // the lowest

    EXPECT_EQ(ChooseRecordSlot(full.slot, 49), -1);
    EXPECT_FALSE(ScoreQualifies(full.slot, 49));
    EXPECT_EQ(ChooseRecordSlot(full.slot, 50), 4);
    EXPECT_TRUE(ScoreQualifies(full.slot, 50));
    EXPECT_EQ(ChooseRecordSlot(full.slot, 0xFFFFFFFFu), 4);
}

TEST(HighScoreSlots, AmongEqualLowestTheLastInTableOrderIsReplaced)
{
    Slots full = Slots::Full();
    full.slot[2].score = 10;
    full.slot[7].score = 10;
    EXPECT_EQ(ChooseRecordSlot(full.slot, 10), 7);

    // Subkey 7 was created earlier than subkey 2 (say 2 was deleted and made
    // again): 2 now comes later in enumeration and is the last in the table.
    full.slot[2].tableOrder = 20;
    EXPECT_EQ(ChooseRecordSlot(full.slot, 10), 2);
}

}  // namespace
