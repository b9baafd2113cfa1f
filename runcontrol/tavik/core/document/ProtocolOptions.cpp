// ProtocolOptions.cpp -- the run-control options of Corvex.ini, one program-wide object.
#include <tavikcore/ProtocolOptions.h>

CProtocolOptions::CProtocolOptions() = default;

CProtocolOptions& CProtocolOptions::Get()
{
    static CProtocolOptions options;
    return options;
}

int CProtocolOptions::GetIndexAt(int place) const
{
    if (place < 0 || std::size_t(place) >= m_csIndexOrder.size())
        return 0;
    return m_csIndexOrder[std::size_t(place)] - '0';
}

// Index 0 asks for a choice: 1 in next-position mode 1, else the default index, else fallback
// returned as it is. The result is a place in the order string, the reverse of GetIndexAt: with
// "3142", index 4 gives 2. A digit outside the first four places gives -1.
int CProtocolOptions::GetIndexOrder(int index, int fallback) const
{
    if (index == 0) {
        if (m_nNextPositionMode == 1)
            index = 1;
        else if (m_nDefaultIndex != 0)
            index = m_nDefaultIndex;
        else
            return fallback;
    }
    std::size_t at = m_csIndexOrder.find(char('0' + index));
    return at == std::string::npos || at > 3 ? -1 : int(at);
}
