// PaneLists.cpp -- entries found by the beginning of their texts.
#include "PaneLists.h"

#include <wx/ctrlsub.h>

namespace quantwx {

int firstEntryBeginningWith(const wxItemContainerImmutable& list, const std::string& text)
{
    const wxString head = wxString::FromUTF8(text).Lower();
    for (unsigned i = 0; i < list.GetCount(); ++i)
        if (list.GetString(i).Lower().StartsWith(head))
            return static_cast<int>(i);
    return wxNOT_FOUND;
}

} // namespace quantwx
