// Screens: input delivery, sorted lists, tweens, nested frames, leaving, the
// screen registry and switching, on a constructed (not running) application
// and the virtual clock.
#include <gtest/gtest.h>

#include <memory>

#include "app/GameApp.h"
#include "app/ProgramConfig.h"
#include "app/Screen.h"
#include "gd205/gd205.h"
#include "platform/testcontrol.h"
#include "platform/windows.h"
#include "support/Helpers.h"
#include "tests/app/TestScreens.h"

namespace
{
// The application is constructed but not run, so a test plays both threads: it queues input as the
// window would and calls Frame with a tick of its choice. The log is declared before app and so
// outlives it, and it takes the entries that screens write while TearDown deletes them.
class ScreenTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // InputQueuingOfTheApplication relies on this start value: it expects event times of 5000
        // and, after advancing by 7, 5007.
        TestSetVirtualClock(true, 5000);
        AppConfig config;
        FillAppConfig(config, GetModuleHandleW(nullptr));
        SoundConfig sound;
        FillSoundConfig(sound);
        sound.rate = 0;   // no sound output
        app = std::make_unique<CGameApp>(config, sound);
        g_app = app.get();
    }

    void TearDown() override
    {
        // This deletes the screens still registered, so a test must not delete one it has not
        // unregistered first. It runs before the application goes away.
        DestroyAllScreens();
        FreeScreenRegistry();
        g_app = nullptr;
        app.reset();
        TestSetVirtualClock(false);
    }

    // A registered, created and activated screen.
    CLogScreen* Current(int id = 7, bool temporary = false)
    {
        // The registry owns the screen from here on; the returned pointer is good until the screen
        // is deleted, which for a temporary one happens when it switches away.
        CLogScreen* screen = new CLogScreen(log, id, temporary);
        RegisterScreen(screen);
        EXPECT_TRUE(app->SwitchScreen(id));
        // The entries for creating and activating are dropped, so the tests compare only what they
        // cause themselves.
        log.calls.clear();
        return screen;
    }

    // The time is passed in rather than read from the clock, so a test can place an event before,
    // at or after the tick it gives to Frame.
    static InputEvent Event(DWORD type, LONG x, LONG y, DWORD time, DWORD key = 0)
    {
        return MakeInputEvent(type, x, y, time, key);
    }

    CallLog log;
    std::unique_ptr<CGameApp> app;
};
}  // namespace

TEST_F(ScreenTest, StylusMovesCollapseIntoTheNewest)
{
    CLogScreen* screen = Current();
    for (int i = 0; i < 50; ++i)
        screen->QueueInput(Event(INPUT_STYLUS_MOVE, i, 2 * i, 100));
    // A move that follows a move replaces it, so a burst between two frames costs one slot. What
    // stays is the last one, i = 49, at 49,98.
    ASSERT_EQ(screen->GetInputQueue().Count(), 1);
    screen->Frame(200);
    EXPECT_EQ(log.With("screen7.move"), std::vector<std::string>{"screen7.move 49,98"});

    log.calls.clear();
    screen->QueueInput(Event(INPUT_STYLUS_MOVE, 1, 1, 100));
    // The stylus down between the two moves keeps them apart. Merging across it would make the pen
    // arrive at 3,3 before the press at 2,2.
    screen->QueueInput(Event(INPUT_STYLUS_DOWN, 2, 2, 100));
    screen->QueueInput(Event(INPUT_STYLUS_MOVE, 3, 3, 100));
    EXPECT_EQ(screen->GetInputQueue().Count(), 3);
    screen->Frame(200);
    EXPECT_EQ(log.With("screen7.").size(), 4u);   // move, down, move, update
    EXPECT_EQ(log.calls.front(), "screen7.move 1,1");
    EXPECT_TRUE(log.Has("screen7.move 3,3"));
}

TEST_F(ScreenTest, EventsLaterThanTheFrameStayQueued)
{
    CLogScreen* screen = Current();
    screen->QueueInput(Event(INPUT_STYLUS_DOWN, 1, 1, 100));
    screen->QueueInput(Event(INPUT_STYLUS_UP, 1, 1, 300));
    // Frame takes events up to its own tick: the one at 100 is due, the one at 300 waits. The next
    // call, with 300, shows that an equal time counts as due.
    screen->Frame(200);
    EXPECT_TRUE(log.Has("screen7.down 1,1"));
    EXPECT_FALSE(log.Has("screen7.up 1,1"));
    ASSERT_EQ(screen->GetInputQueue().Count(), 1);
    screen->Frame(300);
    EXPECT_TRUE(log.Has("screen7.up 1,1"));
    EXPECT_EQ(screen->GetInputQueue().Count(), 0);

    // Across the wrap of the tick count an event from just before it is due.
    screen->QueueInput(Event(INPUT_STYLUS_UP, 2, 2, 0xFFFFFFF0u));
    // The tick count has wrapped: 0x10 - 0xFFFFFFF0 is 0x20 in 32-bit arithmetic, so the event is
    // 32 ms old. A plain comparison of the two values would take it for a future one and leave it
    // queued.
    screen->Frame(0x10);
    EXPECT_TRUE(log.Has("screen7.up 2,2"));
}

TEST_F(ScreenTest, DeliveryOrderListenersHandlersAndHitTest)
{
    CLogScreen* screen = Current();
    // The last argument makes a listener take the event. Since taker stands before last, last gets
    // nothing and has no entry in the expected log.
    CLogListener first(log, "first", false), taker(log, "taker", true), last(log, "last", false);
    screen->AddInputListener(&first);
    screen->AddInputListener(&taker);
    screen->AddInputListener(&last);
    // Depth 9 puts this widget at the front of the hit list, so it is the first candidate for the
    // tap and is passed over only because it is invisible.
    CLogWidget* hidden = new CLogWidget(log, "hidden", 9, {0, 0, 100, 100}, false);
    CLogWidget* older = new CLogWidget(log, "older", 5, {0, 0, 100, 100});
    CLogWidget* newer = new CLogWidget(log, "newer", 5, {0, 0, 100, 100});
    for (CLogWidget* w : {hidden, older, newer})
    {
        screen->AddToDrawList(w);
        screen->AddToHitList(w);
    }

    screen->QueueInput(Event(INPUT_STYLUS_DOWN, 10, 10, 100));
    screen->QueueInput(Event(INPUT_KEY_DOWN, 0, 0, 100, VK_RETURN));
    // Both events carry the frame's own tick and are delivered in the order they were queued.
    // Drawing follows the input, and the screen's update comes last; the key goes to listeners and
    // handler but not to the hit test.
    screen->Frame(100);
    std::vector<std::string> want = {
        "first.input 1", "taker.input 1",          // the taker stops the listeners...
        "screen7.down 10,10",                      // ...but the screen's handler runs anyway
        "hit newer", "screen7.pressed 5",          // the invisible widget is skipped, the newer is first
        "first.input 6", "taker.input 6", "screen7.keydown 13",
        "draw newer", "draw older",                // equal depths: the newer underneath
        "screen7.update",
    };
    EXPECT_EQ(log.calls, want);
}

TEST_F(ScreenTest, SortedInsertion)
{
    CLogScreen* screen = Current();
    // The depths repeat on purpose, 3 at places 0 and 2 and 1 at places 1 and 5, so that the rule
    // for ties can be checked.
    int depths[] = {3, 1, 3, 2, 0, 1};
    std::vector<CLogWidget*> widgets;
    for (size_t i = 0; i < std::size(depths); ++i)
    {
        widgets.push_back(new CLogWidget(log, "w" + std::to_string(i), depths[i]));
        screen->AddToDrawList(widgets.back());
        screen->AddToHitList(widgets.back());
    }
    auto order = [](const CGrowArray<CWidget*>& list) {
        std::vector<int> depthsInOrder;
        for (int i = 0; i < list.Count(); ++i)
            depthsInOrder.push_back(list[i]->GetDepth());
        return depthsInOrder;
    };
    // The draw list ascends and the hit list descends, so the widget drawn last, on top, is the
    // first to be offered a tap when depths differ.
    EXPECT_EQ(order(screen->GetDrawList()), (std::vector<int>{0, 1, 1, 2, 3, 3}));
    EXPECT_EQ(order(screen->GetHitList()), (std::vector<int>{3, 3, 2, 1, 1, 0}));
    // Among equal depths the newest comes first in both lists.
    EXPECT_EQ(screen->GetDrawList()[1], widgets[5]);
    // Place 0 holds the first of the two widgets of depth 3, which is the one added later,
    // widgets[2] and not widgets[0].
    EXPECT_EQ(screen->GetHitList()[0], widgets[2]);
    // Either list holds one reference and creating the widget adds none, hence 2. Taking it out of
    // both lists therefore deletes it without a Release by the test.
    EXPECT_EQ(widgets[0]->refCount, 2);

    EXPECT_TRUE(screen->RemoveFromHitList(widgets[0]));
    // Removing a widget that is not in the list reports false and must not drop a reference, or
    // the draw list would be left with a deleted widget.
    EXPECT_FALSE(screen->RemoveFromHitList(widgets[0]));
    EXPECT_EQ(widgets[0]->refCount, 1);
    EXPECT_TRUE(screen->RemoveFromDrawList(widgets[0]));   // last reference: deleted
    EXPECT_TRUE(log.Has("w0.deleted"));
}

TEST_F(ScreenTest, SuspendedScreenDeliversNothing)
{
    CLogScreen* screen = Current();
    screen->QueueInput(Event(INPUT_STYLUS_DOWN, 1, 1, 100));
    screen->Suspend();
    // A suspended screen still runs its update but leaves the input where it is. The press queued
    // at 100 is therefore not lost, and the first frame after Resume delivers it.
    screen->Frame(200);
    EXPECT_FALSE(log.Has("screen7.down 1,1"));
    EXPECT_TRUE(log.Has("screen7.update"));
    screen->Resume();
    screen->Frame(200);
    EXPECT_TRUE(log.Has("screen7.down 1,1"));
}

TEST_F(ScreenTest, TweensFinishDetachAndSkipPausedOrDisabled)
{
    CLogScreen* screen = Current();
    CLogTween* a = new CLogTween(log, "a");
    CLogTween* b = new CLogTween(log, "b");
    CLogTween* c = new CLogTween(log, "c");
    CLogTween* d = new CLogTween(log, "d");
    for (CLogTween* t : {a, b, c, d})
    {
        // The screen's list holds the only reference, so detaching a tween deletes it. The
        // pointers to a and b must not be used once the frame below has finished them.
        t->Attach(screen, 0);
        t->Start(100);
    }
    a->finished = true;   // two finished tweens in a row: both go
    // Removing a moves b into its place. A loop that stepped on regardless would pass over b and
    // finish it only a frame later.
    b->finished = true;
    c->enabled = false;
    screen->Frame(150);
    EXPECT_EQ(log.With("a."), (std::vector<std::string>{"a.finish", "a.deleted"}));
    EXPECT_EQ(log.With("b."), (std::vector<std::string>{"b.finish", "b.deleted"}));
    EXPECT_TRUE(log.With("c.").empty());
    // A finished tween gets its finish call and no update. The disabled one gets neither but stays
    // in the list, which is why two tweens remain.
    EXPECT_EQ(log.With("d."), std::vector<std::string>{"d.update 150"});
    ASSERT_EQ(screen->GetTweens().Count(), 2);

    log.calls.clear();
    c->enabled = true;
    screen->PauseTweens(200);
    EXPECT_TRUE(c->paused && d->paused);
    screen->Frame(250);
    EXPECT_TRUE(log.With("c.").empty() && log.With("d.").empty());
    screen->ResumeTweens(700);
    EXPECT_FALSE(c->paused || d->paused);
    // The start moves by the length of the pause: 100 + (700 - 200) = 600. At tick 750 the tween
    // has thus run for 150 ms, not 650.
    EXPECT_EQ(d->startTick, 600u);   // the 500 ms of the pause do not count
    screen->Frame(750);
    EXPECT_TRUE(log.Has("c.update 750") && log.Has("d.update 750"));
}

// Tweens that let go of themselves: at their end inside Update (as frame
// tweens that detach at their end do) and inside Finish.
TEST_F(ScreenTest, TweensThatDetachThemselves)
{
    CLogScreen* screen = Current();
    CLogTween* ending = new CLogTween(log, "ending");
    CLogTween* next = new CLogTween(log, "next");
    CLogTween* quitter = new CLogTween(log, "quitter");
    CLogTween* last = new CLogTween(log, "last");
    for (CLogTween* t : {ending, next, quitter, last})
    {
        t->Attach(screen, 0);
        t->Start(0);
    }
    // The tween detaches itself from inside its own update, which deletes it while the frame is
    // still walking the list. The frame must then neither finish it, although it is marked
    // finished, nor skip the tween behind it.
    ending->onUpdate = [ending] {
        ending->finished = true;
        ending->Detach();
    };
    quitter->finished = true;
    // Here the tween lets go during its finish call, where the frame would otherwise detach it.
    // Doing both would release it twice.
    quitter->onFinish = [quitter] { quitter->Detach(); };
    screen->Frame(10);
    std::vector<std::string> want = {"ending.update 10", "ending.deleted", "next.update 10",
                                     "quitter.finish",   "quitter.deleted", "last.update 10"};
    // The sum rules out extra entries, such as a finish call for the tween that ended itself, and
    // the loop below checks that the expected ones are there. The order between them is not
    // compared.
    EXPECT_EQ(log.With("ending.").size() + log.With("next.").size() + log.With("quitter.").size() +
                  log.With("last.").size(),
              want.size());
    for (const std::string& call : want)
        EXPECT_TRUE(log.Has(call)) << call;
    EXPECT_EQ(screen->GetTweens().Count(), 2);
}

TEST_F(ScreenTest, RunForRunsItsDurationAndDropsInput)
{
    CLogScreen* screen = Current();
    CLogTween* tween = new CLogTween(log, "t");
    tween->Attach(screen, 0);
    tween->Start(GetTicks());
    // Only a tap later than the start of RunFor can end it. This one carries the start tick
    // itself, so the call runs its full time although it may be interrupted, and the tap is thrown
    // away.
    screen->QueueInput(Event(INPUT_STYLUS_DOWN, 1, 1, GetTicks()));   // not later than the start

    DWORD start = GetTicks();
    EXPECT_TRUE(screen->RunFor(300, true, true, true));
    EXPECT_GE(GetTicks() - start, 300u);
    EXPECT_LT(GetTicks() - start, 400u);
    // Nine updates in 300 ms means about one every 33 ms. The tween is updated at the same pace
    // inside the nested loop.
    EXPECT_GE(screen->updates, 9);
    EXPECT_GE(log.With("t.update").size(), 9u);
    EXPECT_FALSE(log.Has("screen7.down 1,1"));   // never delivered inside
    EXPECT_EQ(screen->GetInputQueue().Count(), 0);

    log.calls.clear();
    // A duration of 0 returns true at once, without a single update.
    EXPECT_TRUE(screen->RunFor(0, false, true, true));
    EXPECT_TRUE(log.calls.empty());
    // With the last two flags off the time still passes, but neither the screen nor its tween is
    // updated, so nothing is logged.
    EXPECT_TRUE(screen->RunFor(100, false, false, false));
    EXPECT_TRUE(log.calls.empty());
}

TEST_F(ScreenTest, InterruptibleRunForEndsOnATapAndDropsIt)
{
    CLogScreen* screen = Current();
    int frames = 0;
    screen->onUpdate = [&] {
        if (++frames == 3)
        {
            // The clock moves on by one tick first, so the tap is later than the frame that queues
            // it. The third frame is used so that the loop is well under way.
            TestAdvanceClock(1);
            screen->QueueInput(Event(INPUT_STYLUS_DOWN, 4, 4, GetTicks()));
        }
    };
    DWORD start = GetTicks();
    // False means that a tap ended the wait. The limit of 1000 below shows that it ended soon
    // after the third frame and not after the 5000 it was given.
    EXPECT_FALSE(screen->RunFor(5000, true, true, false));
    EXPECT_LT(GetTicks() - start, 1000u);
    EXPECT_EQ(screen->GetInputQueue().Count(), 0);
    screen->onUpdate = nullptr;
    // An ordinary frame follows to show that the tap was really dropped and not just put off. The
    // hook is removed first so that it does not take part.
    screen->Frame(GetTicks());
    EXPECT_FALSE(log.Has("screen7.down 4,4"));

    // Not interruptible: the tap does not end it.
    frames = 0;
    screen->onUpdate = [&] {
        if (++frames == 3)
            screen->QueueInput(Event(INPUT_STYLUS_DOWN, 4, 4, GetTicks() + 1));
    };
    EXPECT_TRUE(screen->RunFor(500, false, true, false));
}

// A key's tap goes the tap's way: listeners, the screen's handlers, the hit
// test; a tap key ends an interruptible RunFor as a tap does; a RunFor that
// keeps input leaves the queue for the next frame.
TEST_F(ScreenTest, KeysTapThroughTheTapsPathAndATapKeyEndsARunFor)
{
    CLogScreen* screen = Current();
    CLogListener first(log, "first", false);
    screen->AddInputListener(&first);
    CLogWidget* button = new CLogWidget(log, "button", 5, {0, 0, 100, 100});
    screen->AddToDrawList(button);
    screen->AddToHitList(button);
    bool fromKey = false;
    screen->onPressed = [&] { fromKey = screen->IsTapFromKey(); };
    // The press and the release are both delivered before the call returns, without a frame. The
    // widget is hit by the press only, since the release adds no hit entry.
    EXPECT_TRUE(screen->TapByKey(10, 20));
    EXPECT_EQ(log.calls, (std::vector<std::string>{"first.input 1", "screen7.down 10,20", "hit button",
                                                   "screen7.pressed 5", "first.input 3", "screen7.up 10,20"}));
    EXPECT_TRUE(fromKey);
    // The flag holds only while the key's tap is being delivered. A handler has to read it during
    // the call, as the hook does; later it is false again.
    EXPECT_FALSE(screen->IsTapFromKey());
    screen->onPressed = nullptr;
    screen->RemoveInputListener(&first);

    screen->tapKey = VK_SPACE;
    int frames = 0;
    UINT key = 'Q';
    screen->onUpdate = [&] {
        if (++frames == 3)
        {
            TestAdvanceClock(1);
            // The key is captured by reference, so the same hook sends 'Q' in the first run and
            // the space key in the ones after it.
            screen->QueueInput(Event(INPUT_KEY_DOWN, 0, 0, GetTicks(), key));
        }
    };
    // 'Q' is not the screen's tap key, so the run lasts its 300 ms and returns true even though it
    // may be interrupted.
    EXPECT_TRUE(screen->RunFor(300, true, true, false)) << "a key that is no tap";
    frames = 0;
    key = VK_SPACE;
    DWORD start = GetTicks();
    EXPECT_FALSE(screen->RunFor(5000, true, true, false));
    EXPECT_LT(GetTicks() - start, 1000u);
    EXPECT_EQ(screen->GetInputQueue().Count(), 0);

    frames = 0;
    // The last argument keeps the input. The hook's counter passes 3 once, so exactly one key
    // waits in the queue afterwards, and the next ordinary frame delivers it.
    EXPECT_TRUE(screen->RunFor(300, false, true, false, true));
    ASSERT_EQ(screen->GetInputQueue().Count(), 1);
    screen->onUpdate = nullptr;
    log.calls.clear();
    screen->Frame(GetTicks());
    EXPECT_TRUE(log.Has("screen7.keydown 32"));
}

TEST_F(ScreenTest, RunForEndsAtOnceWhenTheProgramIsQuitting)
{
    CLogScreen* screen = Current();
    int frames = 0;
    screen->onUpdate = [&] {
        if (++frames == 3)
            app->RequestQuit();
    };
    DWORD start = GetTicks();
    // True does not promise that the whole time has passed, only that no tap ended it: a quit
    // request gives true as well. Callers that need the difference have to ask the application.
    EXPECT_TRUE(screen->RunFor(5000, false, true, false));
    // The update that requests the quit is the last one; no further frame starts.
    EXPECT_EQ(frames, 3);
    EXPECT_LT(GetTicks() - start, 1000u);
}

TEST_F(ScreenTest, LeaveEmptiesEveryListAndReleasesTheReferences)
{
    CLogScreen* screen = Current();
    CLogListener listener(log, "l", false);
    screen->AddInputListener(&listener);
    CLogWidget* widget = new CLogWidget(log, "w", 1);
    widget->Attach(screen, 5);
    CLogWidget* kept = new CLogWidget(log, "kept", 1);
    kept->Attach(screen, 0);
    // The second reference stands for another owner. Leaving gives back only what the screen's
    // lists hold, so this widget survives while the other one is deleted.
    kept->AddRef();   // someone else holds it too
    CLogTween* tween = new CLogTween(log, "t");
    tween->Attach(screen, 0);
    screen->QueueInput(Event(INPUT_STYLUS_DOWN, 1, 1, 1));

    screen->Leave();
    EXPECT_TRUE(screen->IsLeft());
    EXPECT_FALSE(screen->IsActive());
    // Counts cannot be negative, so a sum of zero shows that all five lists are empty.
    EXPECT_EQ(screen->GetInputQueue().Count() + screen->GetInputListeners().Count() + screen->GetDrawList().Count() +
                  screen->GetHitList().Count() + screen->GetTweens().Count(),
              0);
    EXPECT_TRUE(log.Has("w.deleted"));
    EXPECT_TRUE(log.Has("t.deleted"));
    EXPECT_FALSE(log.Has("kept.deleted"));
    // The screen's own deactivation comes before the deletions, so its code still finds its
    // widgets and tweens in place.
    EXPECT_EQ(log.calls.front(), "screen7.deactivate");
    EXPECT_EQ(kept->refCount, 1);
    // This was the last reference, so the pointer is dead from here on.
    kept->Release();

    // A left screen does no frame work.
    log.calls.clear();
    screen->Frame(100);
    EXPECT_TRUE(log.calls.empty());
}

TEST_F(ScreenTest, Registry)
{
    EXPECT_EQ(ScreenCount(), 0);
    EXPECT_EQ(ScreenAt(0), nullptr);
    // Two screens share id 4 on purpose. The search returns the one registered first, and the
    // second is found only after the first has been unregistered.
    CLogScreen* a = new CLogScreen(log, 4);
    CLogScreen* b = new CLogScreen(log, 4);
    CLogScreen* c = new CLogScreen(log, 2);
    for (CLogScreen* s : {a, b, c})
        RegisterScreen(s);
    EXPECT_EQ(ScreenCount(), 3);
    EXPECT_EQ(FindScreen(4), a);
    EXPECT_EQ(FindScreen(2), c);
    EXPECT_EQ(FindScreen(0), nullptr);
    EXPECT_EQ(ScreenAt(-1), nullptr);
    // With three screens the valid places are 0 to 2. A place outside that range, on either side,
    // gives null.
    EXPECT_EQ(ScreenAt(3), nullptr);
    EXPECT_EQ(ScreenAt(2), c);
    EXPECT_TRUE(UnregisterScreen(a));
    EXPECT_FALSE(UnregisterScreen(a));
    EXPECT_EQ(FindScreen(4), b);
    // Unregistering hands the screen back to the caller, who has to delete it. The other two are
    // still registered and are left to TearDown.
    delete a;
}

TEST_F(ScreenTest, SwitchingLeavesDeletesTheTemporaryAndEndsOnNoScreen)
{
    CLogScreen* first = new CLogScreen(log, SCREEN_FIRST, true);
    CLogScreen* menu = new CLogScreen(log, SCREEN_MENU);
    RegisterScreen(first);
    RegisterScreen(menu);
    // Preloading creates the screens in order of registration but activates none, so the later
    // switches log no second create for them.
    ASSERT_TRUE(PreloadScreens(app->GetDisplay(), app->GetBackBuffer(), app->GetInput(), app->GetTimer()));
    EXPECT_EQ(log.calls, (std::vector<std::string>{"screen1.create", "screen2.create"}));
    EXPECT_EQ(first->GetBackBuffer(), app->GetBackBuffer());

    ASSERT_TRUE(app->SwitchScreen(SCREEN_FIRST));
    log.calls.clear();
    first->RequestSwitch(SCREEN_MENU);   // first is gone after this
    // The old screen is completely gone, deletion included, before the new one is activated. Code
    // that runs during the activation cannot rely on the screen it came from.
    EXPECT_EQ(log.calls, (std::vector<std::string>{"screen1.suspend", "screen1.deactivate", "screen1.release",
                                                   "screen1.deleted", "screen2.activate"}));
    EXPECT_EQ(FindScreen(SCREEN_FIRST), nullptr);
    EXPECT_EQ(app->GetCurrentScreen(), menu);

    // A plain switch away suspends; coming back resumes.
    RegisterScreen(new CLogScreen(log, SCREEN_HELP));
    log.calls.clear();
    // This screen was registered after the preload, so the switch creates it on the spot.
    // SwitchScreen only suspends the old screen, where RequestSwitch also leaves it, and that is
    // why the menu is resumed here and not activated again.
    ASSERT_TRUE(app->SwitchScreen(SCREEN_HELP));
    ASSERT_TRUE(app->SwitchScreen(SCREEN_MENU));
    EXPECT_EQ(log.calls, (std::vector<std::string>{"screen2.suspend", "screen3.create", "screen3.activate",
                                                   "screen3.suspend", "screen2.resume"}));

    log.calls.clear();
    menu->RequestSwitch(SCREEN_NONE);
    EXPECT_EQ(app->GetCurrentScreen(), nullptr);
    // The menu is not temporary: it has been left but still exists, so the pointer may be used
    // until the screens are destroyed.
    EXPECT_TRUE(menu->IsLeft());
    // With no current screen the application's hooks report -1 instead of reaching for one.
    EXPECT_EQ(app->OnFrame(app->GetBackBuffer(), 0), -1);
    EXPECT_EQ(app->OnSuspend(), -1);
    EXPECT_EQ(app->OnResume(), -1);
    EXPECT_FALSE(app->SwitchScreen(SCREEN_NONE));
}

// Each screen is left once: at the end only a screen still current (even a
// minimised one) is left, not every screen visited before.
TEST_F(ScreenTest, EveryScreenIsLeftOnceUpToTheEnd)
{
    CLogScreen* menu = new CLogScreen(log, SCREEN_MENU);
    CLogScreen* options = new CLogScreen(log, SCREEN_OPTIONS);
    CLogScreen* game = new CLogScreen(log, SCREEN_GAME);
    for (CLogScreen* s : {menu, options, game})
        RegisterScreen(s);
    ASSERT_TRUE(app->SwitchScreen(SCREEN_MENU));
    menu->RequestSwitch(SCREEN_OPTIONS);
    options->RequestSwitch(SCREEN_GAME);
    // The menu is entered a second time after having been left, so it is the one screen that is
    // current, and not left, when the program ends.
    game->RequestSwitch(SCREEN_MENU);
    // Leaving suspends a screen first, but the suspended state does not stick to it. Otherwise a
    // screen left long ago would look the same as the minimised one.
    EXPECT_FALSE(options->IsSuspended());
    EXPECT_FALSE(game->IsSuspended());
    EXPECT_TRUE(game->IsLeft());
    // The menu, current again, is minimised when the program ends.
    EXPECT_EQ(app->OnSuspend(), 0);
    EXPECT_TRUE(menu->IsSuspended());
    EXPECT_EQ(log.With("screen5.deactivate").size(), 1u);
    EXPECT_EQ(log.With("screen10.deactivate").size(), 1u);
    // One leave so far, from the first visit; the second visit is still open and ends in
    // DestroyAllScreens.
    EXPECT_EQ(log.With("screen2.deactivate").size(), 1u);

    log.calls.clear();
    DestroyAllScreens();
    EXPECT_EQ(log.With("screen2.deactivate").size(), 1u); // the minimised current screen
    EXPECT_EQ(log.With("screen5.deactivate").size(), 0u);
    EXPECT_EQ(log.With("screen10.deactivate").size(), 0u);
    EXPECT_EQ(log.With("screen").size(), 7u); // that one leave, three releases, three deletes
}

// The temporary screen switches away from inside its own frame, at each place
// a screen's code runs; the frame must not touch it afterwards (AddressSanitizer
// reports any access to the deleted screen).
TEST_F(ScreenTest, TemporaryScreenThatSwitchesAwayInsideItsOwnFrame)
{
    enum Where
    {
        IN_UPDATE,
        IN_STYLUS_DOWN,
        IN_WIDGET_PRESSED,
        IN_LISTENER,
        IN_TWEEN,
        IN_RUNFOR_UPDATE
    };
    for (Where where : {IN_UPDATE, IN_STYLUS_DOWN, IN_WIDGET_PRESSED, IN_LISTENER, IN_TWEEN, IN_RUNFOR_UPDATE})
    {
        SCOPED_TRACE(where);
        CLogScreen* next = new CLogScreen(log, SCREEN_MENU);
        RegisterScreen(next);
        // The next screen is registered before this one starts, so the switch has a target.
        // Current also clears the log, and each round begins empty.
        CLogScreen* temp = Current(SCREEN_FIRST, true);
        CLogListener listener(log, "l", false);
        // The pointer is captured by value, so copies of the hook stay usable. The hook does
        // nothing with the screen after the request, because the screen may be gone by then.
        auto away = [temp] { temp->RequestSwitch(SCREEN_MENU); };
        switch (where)
        {
        case IN_UPDATE: temp->onUpdate = away; break;
        case IN_STYLUS_DOWN: temp->onStylusDown = away; break;
        case IN_WIDGET_PRESSED: temp->onPressed = away; break;
        case IN_LISTENER:
            listener.onInput = away;
            temp->AddInputListener(&listener);
            break;
        case IN_TWEEN:
        {
            CLogTween* tween = new CLogTween(log, "t");
            tween->Attach(temp, 0);
            tween->Start(0);
            tween->onUpdate = away;
            CLogTween* after = new CLogTween(log, "after");
            // This tween stands behind the one that switches. Walking on to it would mean reading
            // the list of a screen that has been left.
            after->Attach(temp, 0);
            break;
        }
        case IN_RUNFOR_UPDATE:
            // The frame's update runs a nested loop, whose update switches.
            temp->onUpdate = [temp, away, nested = false]() mutable {
                if (nested)
                    return away();
                // The flag is set before the nested loop starts, since that loop calls this same
                // hook again. The second call then switches away; without the flag it would open
                // loop after loop.
                nested = true;
                temp->RunFor(200, false, true, true);
            };
            break;
        }
        CLogWidget* widget = new CLogWidget(log, "button", 1);
        // The tap at 5,5 has to find a widget, or the round that switches from the press would not
        // switch at all.
        widget->Attach(temp, 1);
        temp->QueueInput(MakeInputEvent(INPUT_STYLUS_DOWN, 5, 5, GetTicks(), 0));
        // Both events carry the current tick and are due in the same frame. The release would
        // therefore be delivered if the frame went on after the press had switched screens.
        temp->QueueInput(MakeInputEvent(INPUT_STYLUS_UP, 5, 5, GetTicks(), 0));

        // The frame is started through the application, as the game thread does it, and has to
        // report success although the screen it began with is deleted on the way.
        ASSERT_EQ(app->OnFrame(app->GetBackBuffer(), 0), 0);
        EXPECT_TRUE(log.Has("screen1.deleted"));
        EXPECT_TRUE(log.Has("button.deleted"));
        // In these three rounds the switch happens while the press is being delivered, so the
        // release is still waiting behind it. The other rounds switch at another point of the
        // frame, so nothing is claimed about the release there.
        if (where == IN_STYLUS_DOWN || where == IN_WIDGET_PRESSED || where == IN_LISTENER)
        {
            EXPECT_FALSE(log.Has("screen1.up 5,5"));   // the rest of its input was skipped
        }
        EXPECT_FALSE(log.Has("after.update"));
        EXPECT_EQ(app->GetCurrentScreen(), next);
        EXPECT_EQ(FindScreen(SCREEN_FIRST), nullptr);

        next->RequestSwitch(SCREEN_NONE);   // no current screen, as at exit
        // The ids are free again for the next round, which registers new screens under the same
        // ones.
        DestroyAllScreens();
        log.calls.clear();
    }
}

TEST_F(ScreenTest, InputQueuingOfTheApplication)
{
    GDKEYLIST keys = {};
    // Before the first screen is current (the window shows while the program
    // starts up): presses are kept for it, pointer moves are not.
    app->OnStylusMove(8, 8);
    app->OnKeyDown(VK_SPACE, keys);
    CLogScreen* screen = Current();
    {
        const CGrowArray<InputEvent>& early = screen->GetInputQueue();
        ASSERT_EQ(early.Count(), 1);
        EXPECT_EQ(early[0].type, INPUT_KEY_DOWN);
        EXPECT_EQ(early[0].keyCode, (DWORD)VK_SPACE);
        // The event keeps the time at which the key was pressed, not the time at which a screen
        // became current and received it.
        EXPECT_EQ(early[0].time, 5000u);
        screen->Frame(5000);
        EXPECT_TRUE(log.Has("screen7.keydown " + std::to_string(VK_SPACE)));
    }
    TestAdvanceClock(7);
    app->OnStylusDown(-3, 4);
    app->OnKeyDown(VK_LEFT, keys);
    app->OnKeyUp(VK_LEFT, keys);
    app->OnStylusMove(1, 1);
    app->OnStylusUp(2, 2);
    app->OnDoubleClick(5, 6);
    // This refers to the live queue and is no copy, so the check after RequestQuit sees whether
    // anything was added.
    const CGrowArray<InputEvent>& queue = screen->GetInputQueue();
    // Nothing is merged here: the only move follows a key event. The order of the calls is the
    // order of the queue, with pointer and key events mixed.
    ASSERT_EQ(queue.Count(), 6);
    struct Want
    {
        DWORD type;
        LONG x, y;
        DWORD key;
    } want[] = {
        {INPUT_STYLUS_DOWN, -3, 4, 0}, {INPUT_KEY_DOWN, 0, 0, VK_LEFT}, {INPUT_KEY_UP, 0, 0, VK_LEFT},
        {INPUT_STYLUS_MOVE, 1, 1, 0},  {INPUT_STYLUS_UP, 2, 2, 0},      {INPUT_DOUBLE_CLICK, 5, 6, 0},
    };
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_EQ(queue[i].type, want[i].type) << i;
        // Negative positions have to survive the way into the queue, as with -3 here.
        EXPECT_EQ(queue[i].x, want[i].x) << i;
        EXPECT_EQ(queue[i].y, want[i].y) << i;
        EXPECT_EQ(queue[i].keyCode, want[i].key) << i;
        EXPECT_EQ(queue[i].time, 5007u) << i;
        // The handler is chosen from the type when the event is made, so delivery only has to
        // follow what is stored.
        EXPECT_EQ(queue[i].handler, InputHandlerFor(want[i].type)) << i;
    }

    app->RequestQuit();   // shutting down: nothing more reaches the screen
    app->OnStylusDown(1, 1);
    app->OnKeyDown(VK_UP, keys);
    EXPECT_EQ(queue.Count(), 6);
}

namespace
{
// A screen whose keys are a table; it logs the actions it runs.
class CKeyTableScreen : public CScreen
{
public:
    // The table is handed over when the screen is built. It is a static member, so it stays valid
    // for as long as the screen lives.
    explicit CKeyTableScreen(int id) : CScreen(id, 1, 30, true, false) { SetKeyTable(kKeys); }
    void OnActivate() override {}
    void OnDeactivate() override {}
    void OnUpdate(DWORD) override {}
    // An entry is the action and the key, so action 1 run by the left arrow, key 37, reads "1:37".
    // This shows that several keys can share one action and still be told apart.
    void OnKeyAction(int action, DWORD key, bool) override { actions.push_back(std::to_string(action) + ":" + std::to_string(key)); }

    // A row gives the key, its action, whether auto-repeat runs the action again, and whether the
    // key counts as a tap. The arrows repeat and are no taps; the space key is the opposite.
    static constexpr KeyBinding kKeys[] = {
        {VK_LEFT, 1, true, false},
        {VK_RIGHT, 1, true, false},
        {VK_SPACE, 2, false, true},
    };
    std::vector<std::string> actions;
};
}  // namespace

TEST_F(ScreenTest, AKeyTableRunsItsActionsRepeatsOnlyWhereItSaysAndNamesTheTapKeys)
{
    CKeyTableScreen* screen = new CKeyTableScreen(7);
    RegisterScreen(screen);
    ASSERT_TRUE(app->SwitchScreen(7));
    const DWORD presses[][2] = {{INPUT_KEY_DOWN, VK_LEFT},  {INPUT_KEY_REPEAT, VK_LEFT}, {INPUT_KEY_DOWN, VK_SPACE},
                                {INPUT_KEY_REPEAT, VK_SPACE}, {INPUT_KEY_DOWN, 'Q'},      {INPUT_KEY_REPEAT, VK_RIGHT}};
    for (const auto& press : presses)
        screen->QueueInput(Event(press[0], 0, 0, GetTicks(), press[1]));
    screen->Frame(GetTicks());
    const std::string left = std::to_string(VK_LEFT), right = std::to_string(VK_RIGHT);
    // Six presses give four actions: the repeat of the space key is dropped, and 'Q' has no row.
    // The repeat of the right arrow runs even though no key down came before it.
    EXPECT_EQ(screen->actions, (std::vector<std::string>{"1:" + left, "1:" + left, "2:" + std::to_string(VK_SPACE),
                                                         "1:" + right}));
    EXPECT_TRUE(screen->IsTapKey(VK_SPACE));
    EXPECT_FALSE(screen->IsTapKey(VK_LEFT));
    EXPECT_FALSE(screen->IsTapKey('Q'));

    // A screen that extends another adds keys and takes some over.
    static const KeyBinding added[] = {{'Q', 3, false, false}, {VK_LEFT, 4, false, true}};
    // The added rows are looked at before the screen's own, and a key found in neither place still
    // does nothing. Keys that the added table does not name, such as the right arrow, keep their
    // old action.
    screen->SetAddedKeyTable(added);
    screen->actions.clear();
    for (DWORD key : {(DWORD)'Q', (DWORD)VK_LEFT, (DWORD)VK_RIGHT})
        screen->QueueInput(Event(INPUT_KEY_DOWN, 0, 0, GetTicks(), key));
    screen->QueueInput(Event(INPUT_KEY_REPEAT, 0, 0, GetTicks(), VK_LEFT));
    screen->Frame(GetTicks());
    // The added row replaces the old one as a whole. The left arrow now runs action 4, and its
    // repeat is dropped because the new row does not allow it, even though the screen's own row
    // does.
    EXPECT_EQ(screen->actions, (std::vector<std::string>{"3:81", "4:" + left, "1:" + right}));
    EXPECT_TRUE(screen->IsTapKey(VK_LEFT));
}

TEST_F(ScreenTest, ThePointerHidesTheKeyMarkerAndAKeysTapDoesNot)
{
    CLogScreen* screen = Current();
    CLogWidget* marker = new CLogWidget(log, "marker", 5, {0, 0, 10, 10});
    // The marker is put in the draw list only, so it takes no part in the hit test. That list also
    // holds its one reference.
    screen->AddToDrawList(marker);
    screen->SetKeyMarker(marker);
    // A key's tap runs through the same handlers as the pen's, but must not count as use of the
    // pointer. Otherwise the marker would vanish at the moment the player uses the keys.
    EXPECT_TRUE(screen->TapByKey(50, 50));
    EXPECT_TRUE(marker->IsVisible()) << "a tap made by a key";
    screen->QueueInput(Event(INPUT_STYLUS_MOVE, 60, 60, GetTicks()));
    screen->Frame(GetTicks());
    EXPECT_FALSE(marker->IsVisible()) << "a stylus move";
    // The move has already hidden the marker, so it is shown again to give the press something to
    // hide.
    marker->SetVisible(true);
    screen->QueueInput(Event(INPUT_STYLUS_DOWN, 60, 60, GetTicks()));
    screen->Frame(GetTicks());
    EXPECT_FALSE(marker->IsVisible()) << "a stylus down";
    EXPECT_TRUE(log.Has("screen7.down 60,60")) << "the screen still hears the tap";
    screen->Leave();
    // Leaving releases the draw list's reference and so deletes the marker. A pointer kept beyond
    // that would refer to a deleted widget.
    EXPECT_EQ(screen->GetKeyMarker(), nullptr) << "the marker went with the screen's lists";
}

TEST_F(ScreenTest, TheEntryTravelsWithTheSwitch)
{
    CLogScreen* menu = Current(SCREEN_MENU);
    CLogScreen* game = new CLogScreen(log, SCREEN_GAME);
    RegisterScreen(game);
    ScreenEntry entry;
    entry.mode = 224038080u;
    entry.score = 4321;
    // The entry goes along with this one request and can be read from the new screen once it is
    // current.
    menu->RequestSwitch(SCREEN_GAME, entry);
    ASSERT_EQ(app->GetCurrentScreen(), game);
    EXPECT_EQ(game->GetEntry().mode, entry.mode);
    EXPECT_EQ(game->GetEntry().score, entry.score);
    game->RequestSwitch(SCREEN_MENU);
    // The game screen still exists from its first visit and was given an entry then. A plain
    // switch has to reset it to zero, or the old mode and score of 4321 would show up again.
    menu->RequestSwitch(SCREEN_GAME);
    EXPECT_EQ(menu->GetEntry().mode, 0u);
    EXPECT_EQ(game->GetEntry().mode, 0u) << "a plain switch carries nothing over";
    EXPECT_EQ(game->GetEntry().score, 0u);
}
