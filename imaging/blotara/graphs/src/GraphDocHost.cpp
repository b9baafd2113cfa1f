// GraphDocHost.cpp -- the installed host of the graph documents.
#include "graphs/GraphDocHost.h"

namespace blotara {

namespace {
GraphDocHost* installed = nullptr;
} // namespace

GraphDocHost* setGraphDocHost(GraphDocHost* host)
{
    GraphDocHost* before = installed;
    installed = host;
    return before;
}

GraphDocHost& graphDocHost()
{
    static GraphDocHost none;
    return installed ? *installed : none;
}

} // namespace blotara
