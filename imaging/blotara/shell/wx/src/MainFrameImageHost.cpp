// MainFrameImageHost.cpp -- the main window as the image frames and views see it.
#include <shellwx/CMainFrame.h>

#include <shellwx/CZQToolBar.h>

CChannelComboBox* CMainFrame::ChannelBox() const
{
    return m_wndChannelBar ? m_wndChannelBar->m_wndChannelBox : nullptr;
}

std::array<wxWindow*, 6> CMainFrame::Toolbars() const
{
    return {m_wndMainBar,  m_wndImageBar, m_wndObjectBar,
            m_wndGraphBar, m_wndQuantBar, static_cast<CZQToolBar*>(m_wndChannelBar)};
}
