/*
 * Runs a screen's life, its input, tweens and drawing, and keeps the registry of screens. A frame
 * delivers the queued events that are due, advances the tweens, draws the widgets and then calls
 * OnUpdate. Events are queued under one lock shared by all screens, and handlers run outside it.
 * Handlers and hooks may switch screens and so delete the one that is running, which is why the
 * steps here check a guard before they touch the screen again.
 */
#include "app/Screen.h"

#include <mutex>

#include "app/GameApp.h"
#include "gd205/gd205.h"
#include "platform/windows.h"
#include "support/Helpers.h"
#include "ui/Tween.h"
#include "ui/Widget.h"

// ---- the input lock ---------------------------------------------------------

namespace
{
// The mutex is built on first use, so it is ready whatever the order of static construction. It is
// not recursive: code that holds it must not call QueueInput, EmptyInputQueue or anything else
// that locks.
std::mutex& InputMutex()
{
    static std::mutex mutex;
    return mutex;
}

// A screen may be deleted in the middle of its own frame (a temporary screen
// that switches away). Every frame step and nested loop keeps a guard on the
// stack; the screen's destructor marks the guards that watch it, so the code
// that called into the screen knows not to touch it again.
struct CScreenGuard
{
    explicit CScreenGuard(CScreen* watched);
    ~CScreenGuard();
    CScreenGuard(const CScreenGuard&) = delete;
    CScreenGuard& operator=(const CScreenGuard&) = delete;

    // The screen is gone, or it has been left: its frame work stops.
    bool Stop() const { return gone || screen->IsLeft(); }

    // Points at freed memory once gone is set, which is why Stop tests gone first.
    CScreen* screen;
    bool gone = false;
    CScreenGuard* outer;
};

// Innermost guard on this thread's stack, linked outwards through outer. Because the list belongs
// to one thread, a screen has to be deleted on the thread that runs its frames, or its guards are
// not marked.
thread_local CScreenGuard* t_guards = nullptr;

CScreenGuard::CScreenGuard(CScreen* watched) : screen(watched), outer(t_guards)
{
    t_guards = this;
}

// Guards are stack objects and end in reverse order of their making, so restoring outer is enough
// to unlink this one.
CScreenGuard::~CScreenGuard()
{
    t_guards = outer;
}

// Empties a list of widgets or tweens from its last item to its first,
// releasing the reference of each.
template <class T>
void ReleaseFromLast(CGrowArray<T*>& list)
{
    // Each item leaves the list before its reference is dropped, so the list holds no pointer to
    // an object that Release has destroyed.
    for (int i = list.Count() - 1; i >= 0; --i)
    {
        T* item = list[i];
        list.RemoveAt(i);
        item->Release();
    }
}

// True when a is later than b on the wrapping tick count.
bool IsLater(DWORD a, DWORD b)
{
    // The signed difference carries over the wrap: a = 5 and b = 0xFFFFFFFB give 10, so a is
    // later. This holds while the two ticks are less than 2^31 apart. Equal ticks are not later.
    return static_cast<LONG>(a - b) > 0;
}

// These small functions give the event types one common signature, so that an event can carry its
// handler as a plain pointer.
void HandleStylusDown(CScreen* screen, const InputEvent& event)
{
    screen->DeliverStylusDown(event);
}
void HandleDoubleClick(CScreen* screen, const InputEvent& event)
{
    screen->DeliverDoubleClick(event);
}
void HandleStylusUp(CScreen* screen, const InputEvent& event)
{
    screen->OnStylusUp(event.x, event.y);
}
void HandleStylusMove(CScreen* screen, const InputEvent& event)
{
    screen->DeliverStylusMove(event);
}
void HandleKeyUp(CScreen* screen, const InputEvent& event)
{
    screen->DeliverKeyUp(event);
}
void HandleKeyDown(CScreen* screen, const InputEvent& event)
{
    screen->DeliverKeyDown(event);
}
void HandleKeyRepeat(CScreen* screen, const InputEvent& event)
{
    screen->DeliverKeyRepeat(event);
}
void HandlePadRemoved(CScreen* screen, const InputEvent&)
{
    screen->OnPadRemoved();
}
void HandleChar(CScreen* screen, const InputEvent& event)
{
    screen->OnChar(static_cast<WCHAR>(event.keyCode));
}
void HandleWheel(CScreen* screen, const InputEvent& event)
{
    screen->OnMouseWheel(event.x, event.y, static_cast<int>(static_cast<LONG>(event.keyCode)));
}
}  // namespace

void LockInput()
{
    InputMutex().lock();
}

void UnlockInput()
{
    InputMutex().unlock();
}

InputHandler InputHandlerFor(DWORD type)
{
    switch (type)
    {
    case INPUT_STYLUS_DOWN: return HandleStylusDown;
    case INPUT_DOUBLE_CLICK: return HandleDoubleClick;
    case INPUT_STYLUS_UP: return HandleStylusUp;
    case INPUT_STYLUS_MOVE: return HandleStylusMove;
    case INPUT_KEY_UP: return HandleKeyUp;
    case INPUT_KEY_DOWN: return HandleKeyDown;
    case INPUT_KEY_REPEAT: return HandleKeyRepeat;
    case INPUT_CHAR: return HandleChar;
    case INPUT_WHEEL: return HandleWheel;
    case INPUT_PAD_REMOVED: return HandlePadRemoved;
    // An event of an unknown type gets no handler, and DeliverEvent then shows it to the listeners
    // alone.
    default: return nullptr;
    }
}

InputEvent MakeInputEvent(DWORD type, LONG x, LONG y, DWORD time, DWORD keyCode)
{
    InputEvent event;
    event.type = type;
    event.x = x;
    event.y = y;
    event.time = time;
    event.keyCode = keyCode;
    event.handler = InputHandlerFor(type);
    return event;
}

// ---- CScreen ----------------------------------------------------------------

CScreen::CScreen(int screenId, DWORD mode, DWORD rate, bool preloaded, bool isTemporary)
    : id(screenId),
      temporary(isTemporary),
      preload(preloaded),
      created(false),
      active(false),
      left(false),
      suspended(false),
      display(nullptr),
      backBuffer(nullptr),
      input(nullptr),
      timer(nullptr),
      displayMode(mode),
      frameRate(rate)
{
}

CScreen::~CScreen()
{
    // Nested calls put several guards on the same screen, for example DeliverInput, DeliverEvent
    // and DeliverTap, so the walk goes on after the first match.
    for (CScreenGuard* guard = t_guards; guard; guard = guard->outer)
        if (guard->screen == this)
            guard->gone = true;
}

int CScreen::OnCreateResources(CGapiDisplay*, CGapiSurface*)
{
    return 0;
}
void CScreen::OnReleaseResources() {}
void CScreen::OnSuspend() {}
void CScreen::OnResume() {}
void CScreen::OnDisplayModeSet() {}
void CScreen::OnStylusUp(int, int) {}
void CScreen::OnStylusDown(int, int) {}
void CScreen::OnStylusMove(int, int) {}
void CScreen::OnDoubleClick(int, int) {}
void CScreen::OnWidgetPressed(CWidget*, int, int) {}
void CScreen::OnKeyUp(DWORD, GDKEYLIST&) {}
void CScreen::OnKeyDown(DWORD virtualKey, GDKEYLIST&)
{
    if (const KeyBinding* key = FindKey(virtualKey))
        OnKeyAction(key->action, virtualKey, false);
}
void CScreen::OnKeyRepeat(DWORD virtualKey, GDKEYLIST&)
{
    const KeyBinding* key = FindKey(virtualKey);
    // A held key acts again only when its binding allows repeats; the first press goes through
    // OnKeyDown whatever that flag says.
    if (key && key->repeats)
        OnKeyAction(key->action, virtualKey, true);
}
void CScreen::OnKeyAction(int, DWORD, bool) {}
void CScreen::OnChar(WCHAR) {}
void CScreen::OnMouseWheel(int, int, int) {}
bool CScreen::IsTapKey(DWORD virtualKey)
{
    const KeyBinding* key = FindKey(virtualKey);
    // RunFor asks this to decide whether a key press ends an interruptible animation.
    return key && key->tap;
}

void CScreen::SetKeyTable(const KeyBinding* table, int count)
{
    keyTable = table;
    // A null table counts as empty whatever count says, so FindKeyBinding does not read through
    // it.
    keyCount = table ? count : 0;
}

void CScreen::SetAddedKeyTable(const KeyBinding* table, int count)
{
    addedKeyTable = table;
    addedKeyCount = table ? count : 0;
}

const KeyBinding* CScreen::FindKey(DWORD virtualKey) const
{
    // The added table is searched first, so its binding for a key overrides the one in the
    // screen's own table.
    if (const KeyBinding* key = FindKeyBinding(addedKeyTable, addedKeyCount, virtualKey))
        return key;
    return FindKeyBinding(keyTable, keyCount, virtualKey);
}

const KeyBinding* FindKeyBinding(const KeyBinding* table, int count, DWORD virtualKey)
{
    // When a key appears twice in a table, the earlier entry wins.
    for (int i = 0; i < count; i++)
        if (table[i].virtualKey == virtualKey)
            return &table[i];
    return nullptr;
}
void CScreen::OnPadRemoved() {}

DWORD CScreen::PadKey(DWORD padKey)
{
    // Several pad controls share one key, such as the d-pad and the left thumbstick. A pad key
    // with no counterpart passes through unchanged, so a key table can still bind it directly.
    switch (padKey)
    {
    case VK_GAMEPAD_DPAD_UP:
    case VK_GAMEPAD_LEFT_THUMBSTICK_UP: return VK_UP;
    case VK_GAMEPAD_DPAD_DOWN:
    case VK_GAMEPAD_LEFT_THUMBSTICK_DOWN: return VK_DOWN;
    case VK_GAMEPAD_DPAD_LEFT:
    case VK_GAMEPAD_LEFT_THUMBSTICK_LEFT: return VK_LEFT;
    case VK_GAMEPAD_DPAD_RIGHT:
    case VK_GAMEPAD_LEFT_THUMBSTICK_RIGHT: return VK_RIGHT;
    case VK_GAMEPAD_A:
    case VK_GAMEPAD_MENU: return VK_RETURN;
    case VK_GAMEPAD_B: return VK_ESCAPE;
    case VK_GAMEPAD_LEFT_SHOULDER: return VK_PRIOR;
    case VK_GAMEPAD_RIGHT_SHOULDER: return VK_NEXT;
    default: return padKey;
    }
}

DWORD CScreen::ScreenKey(DWORD keyCode)
{
    return IS_GAMEPAD_KEY(keyCode) ? PadKey(keyCode) : keyCode;
}

int CScreen::CreateResources(CGapiDisplay* newDisplay, CGapiSurface* newBackBuffer, CGapiInput* newInput,
                             CGapiTimer* newTimer)
{
    display = newDisplay;
    backBuffer = newBackBuffer;
    input = newInput;
    timer = newTimer;
    // The members are set before this hook so that it can use them. The screen counts as created
    // whatever the hook returns, so a partly failed load is still released later and is not
    // started again on the next entry.
    int result = OnCreateResources(display, backBuffer);
    created = true;
    return result;
}

void CScreen::ReleaseResources()
{
    OnReleaseResources();
    created = false;
}

void CScreen::ApplyDisplayModeAndFrameRate()
{
    if (g_app)
        g_app->SetDisplayMode(displayMode);
    OnDisplayModeSet();
    if (g_app)
        g_app->SetFrameRate(frameRate);
}

void CScreen::Activate()
{
    ApplyDisplayModeAndFrameRate();
    active = true;
    // Cleared before OnActivate, because a RunFor inside that hook would otherwise stop at once:
    // its guard treats a left screen as finished. It also lets a screen that stays registered be
    // entered again. Nothing follows OnActivate, since the hook may switch away and delete this
    // screen.
    left = false;
    suspended = false;
    OnActivate();
}

void CScreen::Leave()
{
    OnDeactivate();
    // The marker is forgotten before the lists let go of their widgets, as it may be destroyed
    // with them.
    keyMarker = nullptr;
    EmptyInputQueue();
    // Listeners are only dropped, not released: the screen holds no reference on them, unlike the
    // widgets and tweens below.
    inputListeners.Clear();
    ReleaseFromLast(hitList);
    ReleaseFromLast(drawList);
    ReleaseFromLast(tweens);
    // A left screen is neither active nor suspended (RequestSwitch suspends it
    // on the way out): at the end, only screens still current are left again.
    active = false;
    suspended = false;
    left = true;
}

void CScreen::Suspend()
{
    OnSuspend();
    suspended = true;
}

void CScreen::Resume()
{
    ApplyDisplayModeAndFrameRate();
    OnResume();
    suspended = false;
}

namespace
{
bool g_keyDelivery = false;   // a key event's handler is running
bool g_keyAhead = false;      // the next switch is made by a key (NoteSwitchByKey)
bool g_enteredByKey = false;  // the last switch was made by a key
}  // namespace

bool CScreen::EnteredByKey()
{
    return g_enteredByKey;
}

void CScreen::NoteSwitchByKey()
{
    g_keyAhead = true;
}

void CScreen::RequestSwitch(int newId, const ScreenEntry& entry)
{
    // A switch counts as made by a key in three cases: a tap sent by TapByKey, a running key
    // handler, or an earlier NoteSwitchByKey. It is worked out before SwitchScreen, so the new
    // screen can already ask for it on entry. The note is then used up and serves one switch only.
    g_enteredByKey = tapFromKey || g_keyDelivery || g_keyAhead;
    g_keyAhead = false;
    Suspend();
    // Tells SwitchScreen to leave this screen for good instead of keeping it suspended.
    left = true;
    if (g_app)
        g_app->SwitchScreen(newId, entry);
    // This screen may be gone now.
}

// ---- input ------------------------------------------------------------------

void CScreen::QueueInput(const InputEvent& event)
{
    LockInput();
    QueueInputLocked(event);
    UnlockInput();
}

void CScreen::QueueInputLocked(const InputEvent& event)
{
    int last = inputQueue.Count() - 1;
    // Moves in a row collapse into the newest: (10,10), (12,11), (15,13) leave only (15,13). A
    // press between two moves keeps both, so a press is still preceded by the move that led to it.
    if (last >= 0 && event.type == INPUT_STYLUS_MOVE && inputQueue[last].type == INPUT_STYLUS_MOVE)
        inputQueue.RemoveAt(last);
    inputQueue.Add(event);
}

void CScreen::EmptyInputQueue(bool keepLasting)
{
    LockInput();
    if (!keepLasting)
        inputQueue.Clear();
    else
    {
        // What the screen keeps through nested frames stays, in its order.
        int kept = 0;
        // Kept events slide forward in place: if B and D stay out of A, B, C, D, they move to
        // places 0 and 1 and the two at the end are removed. KeepsThroughNestedFrames runs with
        // the input lock held, so an override must not take it.
        for (int i = 0; i < inputQueue.Count(); ++i)
            if (KeepsThroughNestedFrames(inputQueue[i]))
                inputQueue[kept++] = inputQueue[i];
        while (inputQueue.Count() > kept)
            inputQueue.RemoveAt(inputQueue.Count() - 1);
    }
    UnlockInput();
}

bool CScreen::KeepsThroughNestedFrames(const InputEvent&)
{
    return false;
}

CWidget* CScreen::HitTest(int x, int y)
{
    // The hit list runs from the greatest depth down, so the topmost widget that takes the point
    // wins. A hidden widget lets the tap through to one below it.
    for (int i = 0; i < hitList.Count(); ++i)
    {
        CWidget* widget = hitList[i];
        if (widget->IsVisible() && widget->HitTest(x, y))
            return widget;
    }
    return nullptr;
}

void CScreen::DeliverStylusDown(const InputEvent& event)
{
    DeliverTap(event, false);
}

void CScreen::DeliverDoubleClick(const InputEvent& event)
{
    DeliverTap(event, true);
}

void CScreen::DeliverTap(const InputEvent& event, bool doubleClick)
{
    CScreenGuard guard(this);
    if (doubleClick)
        OnDoubleClick(event.x, event.y);
    else
    {
        // A real tap hides the key marker; one made by TapByKey leaves it showing, since the
        // player is still using keys.
        if (keyMarker && !tapFromKey)
            keyMarker->SetVisible(false);
        OnStylusDown(event.x, event.y);
    }
    if (guard.Stop())
        return;
    // Searched only after the hook has run, so a widget the hook added, removed or hid is already
    // taken into account.
    if (CWidget* widget = HitTest(event.x, event.y))
        OnWidgetPressed(widget, event.x, event.y);
}

void CScreen::DeliverKeyUp(const InputEvent& event)
{
    // Zeroed first, so that a screen without an input object passes an empty key list.
    GDKEYLIST keys = {};
    if (input)
        input->GetKeyList(&keys);
    OnKeyUp(ScreenKey(event.keyCode), keys);
}

void CScreen::DeliverKeyDown(const InputEvent& event)
{
    GDKEYLIST keys = {};
    if (input)
        input->GetKeyList(&keys);
    // The flag lives outside the screen and its old value on the stack, so it can be put back even
    // when the handler has deleted the screen. Restoring the old value, not false, keeps it right
    // when deliveries nest.
    bool outer = g_keyDelivery;
    g_keyDelivery = true;
    OnKeyDown(ScreenKey(event.keyCode), keys);
    // This screen may be gone now.
    g_keyDelivery = outer;
}

void CScreen::DeliverStylusMove(const InputEvent& event)
{
    if (keyMarker)
        keyMarker->SetVisible(false);
    OnStylusMove(event.x, event.y);
}

void CScreen::DeliverKeyRepeat(const InputEvent& event)
{
    GDKEYLIST keys = {};
    if (input)
        input->GetKeyList(&keys);
    bool outer = g_keyDelivery;
    g_keyDelivery = true;
    OnKeyRepeat(ScreenKey(event.keyCode), keys);
    g_keyDelivery = outer;
}

// Delivers the queued events that are due at time. False when the screen was
// deleted meanwhile.
bool CScreen::DeliverInput(DWORD time)
{
    CScreenGuard guard(this);
    while (!guard.Stop())
    {
        InputEvent event;
        LockInput();
        // Only events up to the frame's tick are taken: at tick 1000, events stamped 990 and 1000
        // go out and one stamped 1005 waits. Looking at the first event alone keeps their order. A
        // suspended screen keeps its queue untouched.
        bool take = !suspended && !inputQueue.IsEmpty() && !IsLater(inputQueue[0].time, time);
        if (take)
        {
            event = inputQueue[0];
            inputQueue.RemoveAt(0);
        }
        // The event is copied out and the lock released before delivery, since a handler may empty
        // the queue or switch screens, and both take the lock.
        UnlockInput();
        if (!take)
            break;

        if (!DeliverEvent(event))
            break;
    }
    return !guard.gone;
}

bool CScreen::DeliverEvent(const InputEvent& event)
{
    CScreenGuard guard(this);
    for (int i = 0; i < inputListeners.Count(); ++i)
    {
        bool taken = inputListeners[i]->OnInput(event);
        // Tested before left is read, because left is a member of a screen that may no longer
        // exist.
        if (guard.gone)
            return false;
        if (taken || left)
            break;
    }
    if (guard.Stop())
        return false;
    // An event made without MakeInputEvent may carry no handler, so it is looked up by type here.
    InputHandler handler = event.handler ? event.handler : InputHandlerFor(event.type);
    if (handler)
        handler(this, event);
    return !guard.Stop();
}

bool CScreen::TapByKey(int x, int y)
{
    CScreenGuard guard(this);
    bool outer = tapFromKey;
    tapFromKey = true;
    DWORD now = GetTicks();
    // The release is sent only if the screen survived the press and was not left by it. Both go
    // straight to DeliverEvent and do not wait in the queue.
    bool stays = DeliverEvent(MakeInputEvent(INPUT_STYLUS_DOWN, x, y, now, 0)) &&
                 DeliverEvent(MakeInputEvent(INPUT_STYLUS_UP, x, y, GetTicks(), 0));
    // tapFromKey is a member, so it can be restored only while the screen exists.
    if (guard.gone)
        return false;
    tapFromKey = outer;
    return stays;
}

bool CScreen::TapByKeyOn(CWidget* widget)
{
    if (!widget)
        return false;
    // The tap lands in the middle: bounds of 20 to 60 across and 100 to 140 down give (40, 120).
    // The widget pressed is still found by HitTest, so one lying on top there receives the tap.
    RECT r = widget->GetBounds();
    return TapByKey((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

// ---- tweens and drawing -----------------------------------------------------

void CScreen::AdvanceTweens(DWORD time)
{
    CScreenGuard guard(this);
    int i = 0;
    while (i < tweens.Count())
    {
        CTween* tween = tweens[i];
        // A tween that becomes finished in Update without detaching itself is ended on the next
        // pass. That is why NextFrameDue asks for a frame at once when it finds one.
        if (tween->finished)
        {
            // Held across its end, so that a tween that lets go of itself in
            // Finish is not used after it is gone.
            tween->AddRef();
            tween->Finish();
            if (!guard.gone)
                tween->Detach();
            // Detach takes the tween out of the list; one that is still in
            // its place is taken out here.
            if (!guard.gone && i < tweens.Count() && tweens[i] == tween)
                RemoveTween(tween);
            // Drops the reference taken above, even when the screen is gone, because that
            // reference belongs to this call and not to the list.
            tween->Release();
            if (guard.Stop())
                return;
        }
        else
        {
            if (tween->enabled && !tween->paused)
            {
                tween->Update(time);
                if (guard.Stop())
                    return;
                // A tween that detached itself at its end has left its place
                // to the next one, which is not skipped.
                if (i >= tweens.Count() || tweens[i] != tween)
                    continue;
            }
            ++i;
        }
    }
}

void CScreen::DrawWidgets()
{
    // The draw list runs from the smallest depth up, so widgets of greater depth cover the others.
    for (int i = 0; i < drawList.Count(); ++i)
    {
        CWidget* widget = drawList[i];
        if (widget->IsVisible())
            widget->Draw(backBuffer);
    }
}

void CScreen::Frame(DWORD time)
{
    CScreenGuard guard(this);
    if (guard.Stop())
        return;
    // The result is not needed: the guard also tells when the screen was left but still exists.
    DeliverInput(time);
    if (guard.Stop())
        return;
    AdvanceTweens(time);
    if (guard.Stop())
        return;
    DrawWidgets();
    if (guard.Stop())
        return;
    // Comes last, so what it paints lies over the widgets. It may also delete the screen, since no
    // member is read afterwards.
    OnUpdate(time);
}

bool CScreen::OnNextUpdate(DWORD tick, DWORD* due)
{
    *due = tick;
    // By default a screen wants a frame at every tick. Until a screen overrides this, NextFrameDue
    // does not return false for it.
    return true;
}

bool CScreen::NextFrameDue(DWORD tick, DWORD* due)
{
    LockInput();
    const bool queued = !inputQueue.IsEmpty();
    UnlockInput();
    *due = tick;
    // Waiting input, or a screen that is not running normally, asks for a frame at once, without
    // looking at tweens or widgets.
    if (queued || left || suspended || !active)
        return true;
    bool any = false;
    auto consider = [&](DWORD at) {
        // Keeps the earliest request: with one at 1040 and another at 1016, due ends at 1016. The
        // first request is taken as it is, because due holds only the starting tick until then.
        if (!any || IsLater(*due, at))
            *due = at;
        any = true;
    };
    for (int i = 0; i < tweens.Count(); ++i)
    {
        CTween* tween = tweens[i];
        if (tween->finished)
            consider(tick);
        else if (tween->enabled && !tween->paused)
            consider(tween->NextUpdate(tick));
    }
    DWORD at = tick;
    for (int i = 0; i < drawList.Count(); ++i)
        if (drawList[i]->NextRedraw(tick, &at))
            consider(at);
    if (OnNextUpdate(tick, &at))
        consider(at);
    // False means that nothing here will change by itself, so no frame is needed until something
    // such as new input calls for one.
    return any;
}

bool CScreen::RunFor(int duration, bool interruptible, bool callUpdate, bool advanceTweens, bool keepInput)
{
    CScreenGuard guard(this);
    DWORD start = GetTicks();
    DWORD now = start;
    bool result = true;
    // A duration of zero or less shows no frame, but the queue is still emptied below unless
    // keepInput is set.
    if (duration > 0)
    {
        for (;;)
        {
            // A program that is ending (its window was closed) does not sit
            // out the rest of an animation first.
            if (guard.Stop() || (g_app && g_app->IsQuitting()))
                break;
            if (callUpdate)
            {
                OnUpdate(now);
                if (guard.gone)
                    return result;
            }
            if (interruptible)
            {
                bool tapped = false;
                LockInput();
                // The queue is only looked at, since this loop delivers no events. With a start of
                // 5000, a press stamped 5000 does not count and one stamped 5001 does, so the
                // click that led here cannot end the animation. IsTapKey runs under the input
                // lock, and an override must not take it.
                for (int i = 0; i < inputQueue.Count() && !tapped; ++i)
                {
                    const InputEvent& event = inputQueue[i];
                    tapped = (event.type == INPUT_STYLUS_DOWN || event.type == INPUT_DOUBLE_CLICK ||
                              (event.type == INPUT_KEY_DOWN && IsTapKey(ScreenKey(event.keyCode)))) &&
                             IsLater(event.time, start);
                }
                UnlockInput();
                if (tapped)
                {
                    // Only a tap or a tap key gives false; running out of time, leaving the screen
                    // and quitting give true.
                    result = false;
                    break;
                }
            }
            if (advanceTweens)
            {
                AdvanceTweens(now);
                if (guard.gone)
                    return result;
            }
            DrawWidgets();
            PresentFrame();
            if (guard.gone)
                return result;
            now = GetTicks();
            // Checked after the frame is shown, so a positive duration shows at least one unless
            // the loop is stopped early. With start 1000 and duration 1700, the loop ends at the
            // first tick from 2700 on.
            if (static_cast<LONG>(now - start) >= duration)
                break;
        }
    }
    // Drops what came in during the loop, so a tap meant to skip the animation does not also press
    // something afterwards. Events the screen names in KeepsThroughNestedFrames stay.
    if (!keepInput)
        EmptyInputQueue(true);
    return result;
}

void CScreen::PauseTweens(DWORD time)
{
    for (int i = 0; i < tweens.Count(); ++i)
    {
        CTween* tween = tweens[i];
        // Tweens that have not started have no progress to hold, and finished ones are left for
        // AdvanceTweens to end.
        if (tween->started && !tween->finished && !tween->paused)
            tween->Pause(time);
    }
}

void CScreen::ResumeTweens(DWORD time)
{
    for (int i = 0; i < tweens.Count(); ++i)
    {
        CTween* tween = tweens[i];
        if (tween->paused)
            tween->Resume(time);
    }
}

// ---- list maintenance -------------------------------------------------------

bool CScreen::AddToDrawList(CWidget* widget)
{
    if (!widget)
        return false;
    int depth = widget->GetDepth();
    int at = 0;
    // Keeps the list in rising depth. A new widget goes in front of those of equal depth and is
    // drawn beneath them: adding depth 3 to 1, 3, 5 puts it at index 1.
    while (at < drawList.Count() && drawList[at]->GetDepth() < depth)
        ++at;
    if (!drawList.InsertAt(at, widget))
        return false;
    // Counted only once the insert has succeeded, so each place in the list stands for exactly one
    // reference.
    widget->AddRef();
    return true;
}

bool CScreen::AddToHitList(CWidget* widget)
{
    if (!widget)
        return false;
    int depth = widget->GetDepth();
    int at = 0;
    // The opposite order to the draw list: adding depth 4 to 5, 3, 1 puts it at index 1, so that
    // HitTest meets the upper widgets first.
    while (at < hitList.Count() && hitList[at]->GetDepth() > depth)
        ++at;
    if (!hitList.InsertAt(at, widget))
        return false;
    widget->AddRef();
    return true;
}

bool CScreen::AddInputListener(CInputListener* listener)
{
    // No reference is taken, so a listener must be removed before it is destroyed, unless Leave
    // has already cleared the list.
    return listener && inputListeners.Add(listener);
}

bool CScreen::RemoveInputListener(CInputListener* listener)
{
    return inputListeners.Remove(listener);
}

bool CScreen::AddTween(CTween* tween)
{
    if (!tween || !tweens.Add(tween))
        return false;
    tween->AddRef();
    return true;
}

bool CScreen::RemoveFromDrawList(CWidget* widget)
{
    // A widget that is not in the list is not released, so a second removal cannot drop a
    // reference someone else holds.
    if (!drawList.Remove(widget))
        return false;
    widget->Release();
    return true;
}

bool CScreen::RemoveFromHitList(CWidget* widget)
{
    if (!hitList.Remove(widget))
        return false;
    widget->Release();
    return true;
}

bool CScreen::RemoveTween(CTween* tween)
{
    if (!tweens.Remove(tween))
        return false;
    tween->Release();
    return true;
}

// ---- the screen registry ----------------------------------------------------

namespace
{
// Null before any constructor runs and filled on the first registration, so screens may register
// in any order. The registry owns its screens: DestroyAllScreens deletes those still listed.
CGrowArray<CScreen*>* s_screens = nullptr;
}

bool RegisterScreen(CScreen* screen)
{
    if (!screen)
        return false;
    if (!s_screens)
        s_screens = new CGrowArray<CScreen*>;
    return s_screens->Add(screen);
}

CScreen* FindScreen(int id)
{
    if (!s_screens)
        return nullptr;
    // If two screens share an id, the one registered first is found until it is unregistered.
    for (int i = 0; i < s_screens->Count(); ++i)
        if ((*s_screens)[i]->GetId() == id)
            return (*s_screens)[i];
    return nullptr;
}

int ScreenCount()
{
    return s_screens ? s_screens->Count() : 0;
}

CScreen* ScreenAt(int index)
{
    return s_screens ? s_screens->Get(index) : nullptr;
}

bool UnregisterScreen(CScreen* screen)
{
    // Only takes the screen off the list; deleting it is left to the caller.
    return s_screens && s_screens->Remove(screen);
}

void DestroyAllScreens()
{
    if (!s_screens)
        return;
    for (int i = 0; i < s_screens->Count(); ++i)
    {
        CScreen* screen = (*s_screens)[i];
        // A screen that was already left is neither active nor suspended, so its OnDeactivate does
        // not run twice.
        if (screen->IsActive() || screen->IsSuspended())
            screen->Leave();
        if (screen->IsCreated())
            screen->ReleaseResources();
        // The list is cleared only after the loop, so a screen's destructor must not unregister
        // itself: the later entries would move down and the next screen would be skipped.
        delete screen;
    }
    s_screens->Clear();
}

bool PreloadScreens(CGapiDisplay* display, CGapiSurface* backBuffer, CGapiInput* input, CGapiTimer* timer)
{
    // Also covers a registry that was never made, which counts as zero, so the loop below can use
    // the pointer.
    if (ScreenCount() == 0)
        return false;
    for (int i = 0; i < s_screens->Count(); ++i)
    {
        CScreen* screen = (*s_screens)[i];
        // Screens not marked for preloading get their resources in SwitchScreen when they are
        // first entered.
        if (screen->IsPreload() && !screen->IsCreated())
            screen->CreateResources(display, backBuffer, input, timer);
    }
    return true;
}

void FreeScreenRegistry()
{
    // Frees the list but not the screens in it, so DestroyAllScreens has to run first. Calling
    // this with no registry does nothing.
    delete s_screens;
    s_screens = nullptr;
}
