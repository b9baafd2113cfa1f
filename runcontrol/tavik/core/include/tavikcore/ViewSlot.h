// ViewSlot.h -- how the run document reaches one page: the page while it exists, else a shared
// stand-in whose members do nothing.
#pragma once

/// `View` is a page interface; `Absent` answers for a page that does not exist, so that a program
/// without that page still runs. A page's own window implements `View` itself, so an interface
/// member it must answer is pure there and only the stand-in does nothing.
template <class View, class Absent = View>
class CViewSlot {
public:
    View& Get() const { return m_pView ? *m_pView : None(); }
    /// The page that answers from now on; null when it is gone.
    void Set(View* view) { m_pView = view; }

    /// The stand-in for an absent page; it holds no state, so one serves every caller.
    static View& None()
    {
        static Absent none;
        return none;
    }

private:
    View* m_pView = nullptr;
};
