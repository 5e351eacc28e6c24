// What the properties dialog is doing, kept in one place: a press, a result and a way out each
// make one transition here, and the handlers ask here whether they may still act.
#pragma once

class DialogState
{
public:
    enum class Stage {
        Open,    // the form is the user's; the lists may still be loading
        WayOut,  // a way out without ОК waits for the handle
        Left,    // ended (ОК or a way out): nothing acts any more
    };
    // The load of the choice lists.
    enum class Load {
        None,
        Running,
        Stopping, // the user stopped it; its call in flight still runs
    };
    // The serial port list read again after a device came or went.
    enum class PortRefresh {
        None,
        Wanted,       // a device came or went before the lists were shown
        Reading,
        ReadingAgain, // and another change came meanwhile
    };
    // Putting the opening settings back on a way out.
    enum class PutBack { Untried, RefusedOnce, GivenUp };

    Stage stage() const { return m_stage; }
    // A way out has begun or the dialog has ended: no press, result or question acts.
    bool ending() const { return m_stage != Stage::Open; }
    bool left() const { return m_stage == Stage::Left; }
    // Begins a way out; false when one has begun or the dialog has ended.
    bool beginWayOut()
    {
        if (ending())
            return false;
        m_stage = Stage::WayOut;
        return true;
    }
    // The way out stays for another try (its write was refused).
    void wayOutAbandoned()
    {
        if (m_stage == Stage::WayOut)
            m_stage = Stage::Open;
    }
    void leave() { m_stage = Stage::Left; }

    Load load() const { return m_load; }
    void loadStarted() { m_load = Load::Running; }
    // False when no load runs to be stopped.
    bool stopLoad()
    {
        if (m_load != Load::Running)
            return false;
        m_load = Load::Stopping;
        return true;
    }
    void loadEnded() { m_load = Load::None; }
    // Once shown, the form holds lists for good; a later load replaces them.
    bool listsShown() const { return m_listsShown; }
    void listsArrived() { m_listsShown = true; }

    PortRefresh portRefresh() const { return m_portRefresh; }
    void setPortRefresh(PortRefresh refresh) { m_portRefresh = refresh; }

    PutBack putBack() const { return m_putBack; }
    void setPutBack(PutBack putBack) { m_putBack = putBack; }

private:
    Stage m_stage = Stage::Open;
    Load m_load = Load::None;
    bool m_listsShown = false;
    PortRefresh m_portRefresh = PortRefresh::None;
    PutBack m_putBack = PutBack::Untried;
};
