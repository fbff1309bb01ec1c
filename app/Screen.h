// CScreen: the base class of everything the player sees, the input events it
// delivers, the screen ids and the program-wide screen registry.
//
// The current screen gets one Frame call per frame: it delivers its queued
// input, advances its tweens, draws its widgets in depth order and runs its
// own OnUpdate. A screen's lists hold one reference to each widget and tween
// in them; input listeners are not counted.
//
// QueueInput runs on the window thread; everything else on the game thread.
// Appending to and removing from the input queue, and replacing the current
// screen, happen under the one input lock (LockInput / UnlockInput).
#pragma once

#include "app/ScreenKeys.h"
#include "platform/wintypes.h"
#include "support/GrowArray.h"

class CGapiDisplay;
class CGapiSurface;
class CGapiInput;
class CGapiTimer;
struct GDKEYLIST;
class CWidget;
class CTween;
class CInputListener;
class CScreen;

// Screen ids.
constexpr int SCREEN_NONE = 0;          // no screen: switching to it ends the program
constexpr int SCREEN_FIRST = 1;
constexpr int SCREEN_MENU = 2;
constexpr int SCREEN_HELP = 3;
constexpr int SCREEN_HIGHSCORES = 4;
constexpr int SCREEN_OPTIONS = 5;
constexpr int SCREEN_NAME_ENTRY = 8;
constexpr int SCREEN_GAME = 10;
constexpr int SCREEN_DAILY_SCORES = 11;  // the table of a day's challenge

// Input event types.
constexpr DWORD INPUT_STYLUS_DOWN = 1;
constexpr DWORD INPUT_DOUBLE_CLICK = 2;
constexpr DWORD INPUT_STYLUS_UP = 3;
constexpr DWORD INPUT_STYLUS_MOVE = 4;
constexpr DWORD INPUT_KEY_UP = 5;
constexpr DWORD INPUT_KEY_DOWN = 6;
// The desktop's own input: a key down again by auto-repeat (OnKeyDown sees
// only the first press), a character typed (keyCode: one UTF-16 code unit),
// and the mouse wheel (x, y: the pointer; keyCode: the signed distance turned,
// WHEEL_DELTA a notch, positive away from the user).
constexpr DWORD INPUT_KEY_REPEAT = 7;
constexpr DWORD INPUT_CHAR = 8;
constexpr DWORD INPUT_WHEEL = 9;
// A game controller was pulled out. Its buttons and directions come as keys
// of their own codes (VK_GAMEPAD_*), which PadKey turns into the screen's keys.
constexpr DWORD INPUT_PAD_REMOVED = 10;

// What a screen is entered with: the switch to it says in which mode it is
// to play or show (0: the ordinary game, else a challenge day) and which
// score it is to record. A plain switch gives zero for both.
struct ScreenEntry
{
    DWORD mode = 0;
    DWORD score = 0;
};

struct InputEvent;

// Delivers one event to a screen's own handlers.
typedef void (*InputHandler)(CScreen* screen, const InputEvent& event);

struct InputEvent
{
    DWORD type;            // INPUT_*
    LONG x;                // logical stylus position; 0 for keys
    LONG y;
    DWORD time;            // tick count when the event was queued
    DWORD keyCode;         // virtual key; 0 for stylus events
    InputHandler handler;  // the screen handler of the type (InputHandlerFor)
};

// The screen handler that belongs to an event type, or null for an unknown
// type. Stylus down and double click include the hit test.
InputHandler InputHandlerFor(DWORD type);

// Builds an event with the handler of its type.
InputEvent MakeInputEvent(DWORD type, LONG x, LONG y, DWORD time, DWORD keyCode);

// The input lock: held for one append to or removal from an input queue, or
// for the replacement of the current screen.
void LockInput();
void UnlockInput();

class CScreen
{
public:
    CScreen(int id, DWORD displayMode, DWORD frameRate, bool preload, bool temporary);

    // Virtual operations, in slot order.
    virtual ~CScreen();
    virtual int OnCreateResources(CGapiDisplay* display, CGapiSurface* backBuffer);
    virtual void OnReleaseResources();
    virtual void OnSuspend();
    virtual void OnResume();
    virtual void OnActivate() = 0;
    virtual void OnDeactivate() = 0;
    virtual void OnUpdate(DWORD time) = 0;
    virtual void OnDisplayModeSet();
    virtual void OnStylusUp(int x, int y);
    virtual void OnStylusDown(int x, int y);
    virtual void OnStylusMove(int x, int y);
    virtual void OnDoubleClick(int x, int y);
    virtual void OnWidgetPressed(CWidget* widget, int x, int y);
    virtual void OnKeyUp(DWORD virtualKey, GDKEYLIST& keyList);
    // Here: the action of the key in the screen's key table (SetKeyTable).
    virtual void OnKeyDown(DWORD virtualKey, GDKEYLIST& keyList);
    // The desktop's keyboard and wheel, after the handheld's operations.
    // Here: the action of the key in the key table when the key repeats.
    virtual void OnKeyRepeat(DWORD virtualKey, GDKEYLIST& keyList);
    virtual void OnChar(WCHAR character);
    virtual void OnMouseWheel(int x, int y, int delta);
    // Whether a press of the key does what a tap does on this screen: such a
    // key ends an interruptible RunFor early, as a tap would. Here: as the
    // key table says.
    virtual bool IsTapKey(DWORD virtualKey);
    // What OnUpdate next needs, given the frame run at tick: false when it
    // changes nothing until input; else true and *due, the first tick at
    // which it must run (tick itself: the next frame). Here: every frame.
    virtual bool OnNextUpdate(DWORD tick, DWORD* due);
    // Runs an action of the key table for a press of the key, or for an
    // auto-repeat of it (repeat) where the table says it repeats.
    virtual void OnKeyAction(int action, DWORD virtualKey, bool repeat);
    // The key a game controller's button or direction (VK_GAMEPAD_*) stands
    // for on this screen; the pad's own code when none does. Here: the
    // D-pad and the left stick are the arrows, A and Start Enter, B Escape,
    // the shoulders Page Up and Page Down.
    virtual DWORD PadKey(DWORD padKey);
    // A game controller was pulled out. Here: nothing.
    virtual void OnPadRemoved();

    CScreen(const CScreen&) = delete;
    CScreen& operator=(const CScreen&) = delete;

    // Stores the four objects, calls OnCreateResources, sets created; gives
    // back what OnCreateResources returned.
    int CreateResources(CGapiDisplay* display, CGapiSurface* backBuffer, CGapiInput* input, CGapiTimer* timer);
    // Calls OnReleaseResources, clears created.
    void ReleaseResources();
    // Applies the display mode and frame rate, then OnActivate.
    void Activate();
    // OnDeactivate, then empties the input queue, the listeners, and the
    // hit, draw and tween lists (releasing their references). The screen is
    // then left: neither active nor suspended.
    void Leave();
    void Suspend();
    void Resume();

    // One frame at the given tick count: input, tweens, drawing, OnUpdate.
    // Each step runs only while the screen has not been left.
    void Frame(DWORD time);
    // Window thread: appends an event; consecutive stylus moves collapse into
    // the newest one.
    void QueueInput(const InputEvent& event);
    // The same, for a caller that already holds the input lock.
    void QueueInputLocked(const InputEvent& event);
    // Goes to another screen at once: this screen is suspended, marked left
    // and the application switches. A temporary screen is deleted inside this
    // call: it must not touch itself after it returns. The new screen is
    // entered with entry (GetEntry).
    void RequestSwitch(int newId, const ScreenEntry& entry = ScreenEntry());
    // A nested frame loop of duration ms that draws and presents but delivers
    // no input; queued input is thrown away at its end, unless keepInput is
    // set (it is then delivered by the next frame). Interruptible: a tap, or
    // a press of a tap key (IsTapKey), that arrives after the start ends it
    // early with false.
    bool RunFor(int duration, bool interruptible, bool callUpdate, bool advanceTweens, bool keepInput = false);
    // A tap at (x, y) made by a key: a stylus down and up delivered at once,
    // through the input listeners, the screen's handlers and its hit test,
    // exactly as a tap there. IsTapFromKey() is true meanwhile. False when
    // the screen was left or deleted by it (it must not be touched then).
    bool TapByKey(int x, int y);
    // The same at the centre of the widget.
    bool TapByKeyOn(CWidget* widget);
    bool IsTapFromKey() const { return tapFromKey; }
    // Whether the switch to the current screen was made from the keyboard
    // (a key's handler, or a tap made by a key): the screen then shows its
    // keyboard marker at once. NoteSwitchByKey says so of the next switch.
    static bool EnteredByKey();
    static void NoteSwitchByKey();

    // The screen's keys (ScreenKeys.h); the table must outlive the screen.
    void SetKeyTable(const KeyBinding* table, int count);
    template <int N>
    void SetKeyTable(const KeyBinding (&table)[N])
    {
        SetKeyTable(table, N);
    }
    // The keys a screen adds to those of the screen it extends: they are
    // looked up first.
    void SetAddedKeyTable(const KeyBinding* table, int count);
    template <int N>
    void SetAddedKeyTable(const KeyBinding (&table)[N])
    {
        SetAddedKeyTable(table, N);
    }
    const KeyBinding* FindKey(DWORD virtualKey) const;

    // The widget that shows where the keyboard stands (a cursor, a
    // highlight, a focus frame), or null. The pointer hides it: a stylus
    // down that no key made, and every stylus move. It is forgotten when the
    // screen is left.
    void SetKeyMarker(CWidget* marker) { keyMarker = marker; }
    CWidget* GetKeyMarker() const { return keyMarker; }
    // When the screen next needs a frame after the one run at tick: false when
    // nothing changes until input; else true and *due, the first tick at
    // which a frame must run (tick itself: the next frame). Queued input, the
    // tweens, the widgets drawn and OnNextUpdate have their say.
    bool NextFrameDue(DWORD tick, DWORD* due);
    // Pauses every tween that is started, not finished and not paused.
    void PauseTweens(DWORD time);
    // Resumes every paused tween.
    void ResumeTweens(DWORD time);

    // List maintenance for the attach and detach operations of widgets and
    // tweens. Each add takes one reference; each remove of a widget or tween
    // that was found releases one (the object may be deleted then).
    bool AddToDrawList(CWidget* widget);     // ascending depth, newest first among equals
    bool AddToHitList(CWidget* widget);      // descending depth, newest first among equals
    bool AddInputListener(CInputListener* listener);
    bool RemoveInputListener(CInputListener* listener);
    bool AddTween(CTween* tween);            // appended
    bool RemoveFromDrawList(CWidget* widget);
    bool RemoveFromHitList(CWidget* widget);
    bool RemoveTween(CTween* tween);

    int GetId() const { return id; }
    // What the switch to this screen gave it; set before OnActivate.
    const ScreenEntry& GetEntry() const { return entry; }
    void SetEntry(const ScreenEntry& given) { entry = given; }
    bool IsTemporary() const { return temporary; }
    bool IsPreload() const { return preload; }
    bool IsCreated() const { return created; }
    bool IsActive() const { return active; }
    bool IsLeft() const { return left; }
    bool IsSuspended() const { return suspended; }
    DWORD GetDisplayMode() const { return displayMode; }
    DWORD GetFrameRate() const { return frameRate; }
    CGapiDisplay* GetDisplay() const { return display; }
    CGapiSurface* GetBackBuffer() const { return backBuffer; }
    CGapiInput* GetInput() const { return input; }
    CGapiTimer* GetTimer() const { return timer; }

    // The lists, for reading (the input queue under the input lock).
    const CGrowArray<InputEvent>& GetInputQueue() const { return inputQueue; }
    const CGrowArray<CInputListener*>& GetInputListeners() const { return inputListeners; }
    const CGrowArray<CWidget*>& GetDrawList() const { return drawList; }
    const CGrowArray<CTween*>& GetTweens() const { return tweens; }
    const CGrowArray<CWidget*>& GetHitList() const { return hitList; }

    // The screen handlers behind InputHandlerFor.
    void DeliverStylusDown(const InputEvent& event);
    void DeliverDoubleClick(const InputEvent& event);
    void DeliverKeyUp(const InputEvent& event);
    void DeliverKeyDown(const InputEvent& event);
    void DeliverKeyRepeat(const InputEvent& event);
    void DeliverStylusMove(const InputEvent& event);
    // A key event's key as this screen takes it (PadKey for a pad's).
    DWORD ScreenKey(DWORD keyCode);

protected:
    // Applies the display mode (then OnDisplayModeSet) and the frame rate.
    void ApplyDisplayModeAndFrameRate();
    bool DeliverInput(DWORD time);
    // Offers the event to the listeners, then runs its screen handler; false
    // when the screen was left or deleted meanwhile.
    bool DeliverEvent(const InputEvent& event);
    // A stylus down or a double click: its handler, then the hit test.
    void DeliverTap(const InputEvent& event, bool doubleClick);
    void AdvanceTweens(DWORD time);
    void DrawWidgets();
    CWidget* HitTest(int x, int y);
    // Empties the input queue; with keepLasting, the events the screen keeps
    // through nested frames (KeepsThroughNestedFrames) stay.
    void EmptyInputQueue(bool keepLasting = false);
    // Whether a queued event outlasts the nested frames that run while it
    // waits (RunFor throws the others away). Here: none.
    virtual bool KeepsThroughNestedFrames(const InputEvent& event);

    int id;
    bool temporary;
    bool preload;
    bool created;
    bool active;
    bool left;
    bool suspended;
    bool tapFromKey = false;
    ScreenEntry entry;
    const KeyBinding* keyTable = nullptr;
    int keyCount = 0;
    const KeyBinding* addedKeyTable = nullptr;
    int addedKeyCount = 0;
    CWidget* keyMarker = nullptr;
    CGrowArray<InputEvent> inputQueue;
    CGrowArray<CInputListener*> inputListeners;
    CGrowArray<CWidget*> drawList;
    CGrowArray<CTween*> tweens;
    CGrowArray<CWidget*> hitList;
    CGapiDisplay* display;
    CGapiSurface* backBuffer;
    CGapiInput* input;
    CGapiTimer* timer;
    DWORD displayMode;
    DWORD frameRate;
};

// The screen registry. Screens are registered during start-up, before the
// application runs; the registry owns them.
bool RegisterScreen(CScreen* screen);
CScreen* FindScreen(int id);            // the first registered screen with the id, or null
int ScreenCount();
CScreen* ScreenAt(int index);           // null outside 0 .. ScreenCount() - 1
bool UnregisterScreen(CScreen* screen); // removes its first occurrence (does not delete it)
// Leaves every active or suspended screen, releases created resources and
// deletes each screen, in registration order; then empties the registry.
void DestroyAllScreens();
// Creates the resources of every preloaded screen that has none yet, in
// registration order. False when the registry is empty.
bool PreloadScreens(CGapiDisplay* display, CGapiSurface* backBuffer, CGapiInput* input, CGapiTimer* timer);
// Frees the registry's own storage (end of the shutdown).
void FreeScreenRegistry();
