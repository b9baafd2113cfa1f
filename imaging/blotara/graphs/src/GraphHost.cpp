// GraphHost.cpp -- the registered application of the graph windows.
#include "graphs/GraphHost.h"

namespace blotara {

namespace {
GraphHost* g_host = nullptr;
}

GraphHost* graphHost()
{
    return g_host;
}

GraphHost* setGraphHost(GraphHost* host)
{
    GraphHost* before = g_host;
    g_host = host;
    return before;
}

} // namespace blotara
