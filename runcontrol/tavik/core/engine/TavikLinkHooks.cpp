// TavikLinkHooks.cpp -- the link's hooks answered by the run document and the views.
#include <tavikcore/TavikLinkHooks.h>

#include <tavikcore/TavikDoc.h>
#include <tavikcore/TavikViews.h>

#include <pktcodec/Pktcodec.h>

CTavikLinkHooks::CTavikLinkHooks(CTavikDoc* document) : m_pDocument(document) { }

void CTavikLinkHooks::ShowInstrumentStatus(const int readings[4], float temperature)
{
    if (CTavikViews* views = CTavikDoc::GetTaskView())
        views->SampleDataView().ShowInstrumentStatus(readings, temperature);
}

BOOL CTavikLinkHooks::IsSelectingCapillaries()
{
    CTavikViews* views = CTavikDoc::GetTaskView();
    return views ? views->SampleDataView().IsSelectingCapillaries() : FALSE;
}

BOOL CTavikLinkHooks::IsWarningShown(const std::string& text)
{
    return m_warnings.IsWarningShown(text);
}

void CTavikLinkHooks::SuppressWarning(const std::string& text)
{
    m_warnings.SuppressWarning(text);
}

void CTavikLinkHooks::TakePacket(const void* packet)
{
    if (!m_pDocument || !packet)
        return;
    // The intake only reads the packet; the wrapper's buffer is not written through.
    const CPktcodec wrapped(const_cast<void*>(packet));
    m_pDocument->FeedCurrentMonitor(wrapped);
    m_pDocument->OnScanData(wrapped);
}
