// Screens, widgets and tweens that record what the framework does to them.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/GameApp.h"
#include "app/Screen.h"
#include "ui/Tween.h"
#include "ui/Widget.h"

// One log shared by everything a test builds, in call order.
struct CallLog
{
    // Most entries read "name.event", with arguments after a space, as in "screen3.down 10,20". A
    // widget's drawing and hit test put the verb first, so With("draw ") gives the drawing order
    // of all widgets.
    std::vector<std::string> calls;
    void Add(const std::string& call) { calls.push_back(call); }
    // The calls that start with prefix, in order.
    std::vector<std::string> With(const std::string& prefix) const
    {
        std::vector<std::string> found;
        // The prefix is compared as plain text: "screen1" also finds the entries of screen12,
        // while "screen1." does not.
        for (const std::string& c : calls)
            if (c.compare(0, prefix.size(), prefix) == 0)
                found.push_back(c);
        return found;
    }
    // The whole entry must match, arguments included: "screen1.down" does not find "screen1.down
    // 5,6".
    bool Has(const std::string& call) const
    {
        for (const std::string& c : calls)
            if (c == call)
                return true;
        return false;
    }
};

// A screen that logs its handler calls under "screen" and its id. Handlers with a hook write their
// entry first and then run the hook if one is set, so whatever the hook causes appears later in
// the log.
class CLogScreen : public CScreen
{
public:
    // The two flags change places on the way to CScreen: temporary comes first here, preload comes
    // first there.
    CLogScreen(CallLog& log, int id, bool temporary = false, bool preload = true)
        : CScreen(id, 1, 30, preload, temporary), m_log(log), m_name("screen" + std::to_string(id))
    {
    }
    // The destructor still writes to the log, so the CallLog must outlive every object that was
    // given it.
    ~CLogScreen() override { m_log.Add(m_name + ".deleted"); }

    int OnCreateResources(CGapiDisplay*, CGapiSurface*) override
    {
        m_log.Add(m_name + ".create");
        return 0;
    }
    void OnReleaseResources() override { m_log.Add(m_name + ".release"); }
    void OnSuspend() override { m_log.Add(m_name + ".suspend"); }
    void OnResume() override { m_log.Add(m_name + ".resume"); }
    void OnActivate() override { m_log.Add(m_name + ".activate"); }
    void OnDeactivate() override { m_log.Add(m_name + ".deactivate"); }
    void OnUpdate(DWORD time) override
    {
        m_log.Add(m_name + ".update");
        // The count and the time are stored before the hook runs, so the hook already sees the
        // values of the current update.
        ++updates;
        lastUpdate = time;
        if (onUpdate)
            onUpdate();
    }
    void OnStylusDown(int x, int y) override
    {
        m_log.Add(m_name + ".down " + std::to_string(x) + "," + std::to_string(y));
        if (onStylusDown)
            onStylusDown();
    }
    void OnStylusUp(int x, int y) override { m_log.Add(m_name + ".up " + std::to_string(x) + "," + std::to_string(y)); }
    void OnStylusMove(int x, int y) override
    {
        m_log.Add(m_name + ".move " + std::to_string(x) + "," + std::to_string(y));
    }
    void OnDoubleClick(int x, int y) override
    {
        m_log.Add(m_name + ".double " + std::to_string(x) + "," + std::to_string(y));
    }
    void OnWidgetPressed(CWidget* widget, int, int) override
    {
        // The widget is named only by its depth, so a test that must tell widgets apart needs to
        // give them different depths. The widget is not used after this line, and the position of
        // the press is not logged.
        m_log.Add(m_name + ".pressed " + std::to_string(widget->GetDepth()));
        if (onPressed)
            onPressed();
    }
    void OnKeyDown(DWORD key, GDKEYLIST&) override { m_log.Add(m_name + ".keydown " + std::to_string(key)); }
    void OnKeyUp(DWORD key, GDKEYLIST&) override { m_log.Add(m_name + ".keyup " + std::to_string(key)); }
    // A tapKey of 0 means no tap key; without the first test, key 0 would count as one by default.
    bool IsTapKey(DWORD key) override { return tapKey != 0 && key == tapKey; }

    // Test hooks; each runs inside the screen's own handler.
    std::function<void()> onUpdate;
    std::function<void()> onStylusDown;
    std::function<void()> onPressed;
    int updates = 0;
    DWORD lastUpdate = 0;
    DWORD tapKey = 0;   // the key IsTapKey names

private:
    // A reference, not a copy, so that the entries of all objects fall into one common order.
    CallLog& m_log;
    std::string m_name;
};

// A widget of a given depth that logs its drawing and its deletion.
class CLogWidget : public CWidget
{
public:
    CLogWidget(CallLog& log, const std::string& name, int depth, RECT rect = {0, 0, 240, 320}, bool visible = true)
        : CWidget(rect, depth, visible, false), m_log(log), m_name(name)
    {
    }
    ~CLogWidget() override { m_log.Add(m_name + ".deleted"); }
    // The surface is not used; only the entry shows that the widget was drawn, and when.
    void Draw(CGapiSurface*) override { m_log.Add("draw " + m_name); }
    bool HitTest(int x, int y) override
    {
        // Logged before CWidget decides, so the entry says that the widget was asked, not that it
        // was hit.
        m_log.Add("hit " + m_name);
        return CWidget::HitTest(x, y);
    }

private:
    CallLog& m_log;
    std::string m_name;
};

// A tween that logs its updates and its end.
class CLogTween : public CTween
{
public:
    CLogTween(CallLog& log, const std::string& name) : m_log(log), m_name(name) {}
    ~CLogTween() override { m_log.Add(m_name + ".deleted"); }
    void Update(DWORD tick) override
    {
        // CTween's own Update is not called: the entry and the hook are all that an update does
        // here.
        m_log.Add(m_name + ".update " + std::to_string(tick));
        if (onUpdate)
            onUpdate();
    }
    void Finish() override
    {
        // As in Update, the entry comes before the hook, so anything the hook starts or deletes is
        // logged after ".finish".
        m_log.Add(m_name + ".finish");
        if (onFinish)
            onFinish();
    }

    std::function<void()> onUpdate;
    std::function<void()> onFinish;

private:
    CallLog& m_log;
    std::string m_name;
};

// An input listener that logs what it is offered and takes what it is told.
class CLogListener : public CInputListener
{
public:
    CLogListener(CallLog& log, const std::string& name, bool takes) : m_log(log), m_name(name), m_takes(takes) {}
    bool OnInput(InputEvent event) override
    {
        m_log.Add(m_name + ".input " + std::to_string(event.type));
        if (onInput)
            onInput();
        // The answer is fixed at construction and read after the hook has run, so a hook must not
        // delete this listener.
        return m_takes;
    }
    std::function<void()> onInput;

private:
    CallLog& m_log;
    std::string m_name;
    bool m_takes;
};
