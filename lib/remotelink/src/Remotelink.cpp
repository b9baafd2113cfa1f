// Remotelink.cpp -- the stand-in link: always attached, as no remote controller is asked for here.
#include <remotelink/Remotelink.h>

int CRemotelink::IsAttached(std::string& reason)
{
    reason.clear();
    return 1;
}
