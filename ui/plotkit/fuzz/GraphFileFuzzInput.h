// GraphFileFuzzInput.h -- what the graph file fuzz targets share: a graph file whose attributes
// the input chooses (names, types, lengths and values, written through the same netCDF calls as
// real graph files), read by the loaders and by paste, and every series read integrated, exported as
// text and drawn by its graph. A program that adds kinds of series registers them before it runs this.
#pragma once

#include <plotkit/Clipboard.h>
#include <plotkit/DataVect.h>
#include <plotkit/Graph.h>
#include <plotkit/GraphFile.h>
#include <plotkit/MakeGraph.h>
#include <plotkit/SeriesKinds.h>
#include <testkit/ScratchFolder.h>
#include <ui/DC.h>

#include <netcdf.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace graphfilefuzz {

inline const char* const kVariables[] = {"data_header", "data_values", "integration_params", "peaks",
                                         "baseline_points"};
inline const char* const kAttributes[] = {"num_data",
                                          "file_version",
                                          "object_name",
                                          "x_units",
                                          "y_units",
                                          "graph_type",
                                          "image_file",
                                          "scan_timedate",
                                          "prep_time",
                                          "prep_date",
                                          "comments",
                                          "line_width",
                                          "x_pixels_per_centimeter",
                                          "y_pixels_per_centimeter",
                                          "coord_x",
                                          "coord_y",
                                          "x_raw_data",
                                          "y_raw_data",
                                          "raw_data",
                                          "min_x",
                                          "x_inc",
                                          "max_index",
                                          "inetgration_type",
                                          "template",
                                          "sensitivity",
                                          "noise",
                                          "min_area",
                                          "max_area",
                                          "auto_noise",
                                          "baseline_type",
                                          "kernel",
                                          "start",
                                          "end",
                                          "apex",
                                          "last_base",
                                          "next_base",
                                          "separation_code",
                                          "separation",
                                          "basept_index",
                                          "baseline_value"};
inline const nc_type kTypes[] = {NC_CHAR, NC_INT, NC_DOUBLE, NC_SHORT, NC_FLOAT, NC_BYTE};

inline std::size_t typeSize(nc_type type)
{
    switch (type) {
    case NC_INT:
    case NC_FLOAT:
        return 4;
    case NC_DOUBLE:
        return 8;
    case NC_SHORT:
        return 2;
    default:
        return 1;
    }
}

// What a window does with a series it shows: integrated with the parameters it carries (as the
// pane's Compute does), its text on the clipboard, its graph in a pane.
inline void useSeries(C2DData& series)
{
    if (auto* area = dynamic_cast<IArea*>(&series)) {
        CSlopeInteg params = area->GetSlopeInteg();
        area->bIntegrate(params);
    }
    std::ostringstream text;
    series.bSaveText(text);
    if (std::unique_ptr<C2DGraph> graph = plotkit::makeGraph(series)) {
        CDC dc;
        graph->vDraw(dc, 1.0, 1.0, 0);
        graph->vDraw(dc, 1e-3, 250.0, 1);
    }
}

// Costs a program pays once, paid once per run rather than per input. The netCDF library builds its
// table of open files (half a megabyte) when the first file opens and frees it when the last one
// closes, which under the address sanitizer is most of an input's time: one in-memory file stays
// open for the run. The temporary graph files live in memory, so paste's synced write costs
// nothing. The files read are the same.
inline void setUpOnce()
{
    static const bool done = [] {
        testkit::useMemoryTempFolder();
        int keepOpen = -1;
        nc_create("graphfilefuzz-keep-open", NC_DISKLESS | NC_CLOBBER, &keepOpen);
        return true;
    }();
    (void)done;
}

/// Writes the graph file the input describes, reads it every way a window does, and removes it.
inline void runGraphFile(const std::uint8_t* data, std::size_t size)
{
    setUpOnce();
    const std::string path = plotkit::cdf::tempPath();
    if (path.empty())
        return;
    const int file = plotkit::cdf::create(path);
    if (file < 0) {
        ::unlink(path.c_str());
        return;
    }
    // Each record: variable kind, series index (kind 5+ means global), attribute, type, count, values.
    // A count byte of 255 makes a 5000-value attribute of one repeated byte, past every text field.
    std::size_t at = 0;
    while (at + 5 <= size) {
        const std::uint8_t kind = data[at] % 6;
        const std::uint8_t index = data[at + 1] % 4;
        const char* name = kAttributes[data[at + 2] % std::size(kAttributes)];
        const nc_type type = kTypes[data[at + 3] % std::size(kTypes)];
        const bool huge = data[at + 4] == 255;
        const std::size_t count = huge ? 5000 : data[at + 4] % 64;
        at += 5;
        const std::size_t bytes = count * typeSize(type);
        std::vector<std::uint8_t> value(std::max<std::size_t>(bytes, 1));
        if (huge && at < size)
            std::fill(value.begin(), value.end(), data[at++]);
        for (std::size_t k = 0; !huge && k < bytes && at < size; ++k)
            value[k] = data[at++];
        int var = plotkit::cdf::kGlobal;
        if (kind < 5)
            var = plotkit::cdf::variable(file, plotkit::cdf::varName(kVariables[kind], index), true);
        if (var >= 0 || var == plotkit::cdf::kGlobal)
            ncattput(file, var, name, type, static_cast<int>(count), value.data());
    }
    plotkit::cdf::endDefine(file);
    plotkit::cdf::close(file);
    {
        C2DDataVect profiles;
        profiles.OnOpenDocument(path.c_str());
        for (int i = 0; i < profiles.GetSize(); ++i)
            useSeries(*profiles.GetAt(i));
        CNDataVector lines;
        lines.loadDocument(path.c_str());
    }
    // Paste reads the same bytes from a clipboard block.
    if (auto bytes = plotkit::cdf::readBytes(path))
        for (C2DData* pasted : plotkit::pasteProfiles(*bytes)) {
            std::unique_ptr<C2DData> series(pasted);
            useSeries(*series);
        }
    ::unlink(path.c_str());
}

} // namespace graphfilefuzz
