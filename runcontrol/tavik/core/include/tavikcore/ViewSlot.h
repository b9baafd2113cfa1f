// ViewSlot.h -- how the run document reaches one page: the page while it exists, else a shared
// instance of the page's interface whose members do nothing.
#pragma once

/// `View` is a page interface whose members all have do-nothing defaults, so that a program
/// without that page still runs.
template <class View>
class CViewSlot {
public:
    View& Get() const { return m_pView ? *m_pView : None(); }
    /// The page that answers from now on; null when it is gone.
    void Set(View* view) { m_pView = view; }

    /// The stand-in for an absent page; it holds no state, so one serves every caller.
    static View& None()
    {
        static View none;
        return none;
    }

private:
    View* m_pView = nullptr;
};
