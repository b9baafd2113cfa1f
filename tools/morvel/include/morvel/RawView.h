// RawView.h -- the two panes of the main window: the latest scan line and the sample data.
#pragma once

#include <plotkit/DataView.h>

#include <vector>

/// The latest scan line, one graph per shown channel in one pane.
class CRawView : public CNDataVectorView {
public:
    /// Builds the pane from the scan line data, graph k coloured with colours[k].
    void Rebuild(const std::vector<int>& colours);
    /// Drops every pane (the graphs refer to the data that is about to go).
    void RemovePanes();
};

/// The sample data vector's graphs; nothing fills it, so it shows an empty graph area.
class CESDView : public CNDataVectorView { };
