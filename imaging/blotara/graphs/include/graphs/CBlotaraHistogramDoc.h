// graphs/CBlotaraHistogramDoc.h -- the document of a histogram window: the graph document with its
// own save (a graph file chosen in the save dialog) and its own save prompt.
#pragma once

#include "graphs/CBlotaraGraphDoc.h"

/// The histogram document type's strings, in the graph document's order.
inline constexpr const char* kHistogramDocString =
    "\nUntitled\nHISOTGRAM Format File\nHistogram Files(*.hst)\n.hst\nHistogramFileType\n"
    "HISTOGRAM File Type\nQGPH\nHistogram Files";

class CBlotaraHistogramDoc : public CBlotaraGraphDoc {
    DECLARE_DYNCREATE(CBlotaraHistogramDoc)
public:
    CBlotaraHistogramDoc() = default;

    /// The graph document's open, under the wait cursor.
    BOOL OnOpenDocument(const char* path) override;
    /// The graph document's close, under the wait cursor.
    void OnCloseDocument() override;
    /// Saves under `name`, or under the file the save dialog gives when there is none (a graph
    /// file: ".gph" is added to a name without an extension). The file is written whole under a
    /// temporary name and renamed over the target, so a failed save leaves any file there as it
    /// was; a target the user may not write is refused, with a message, before anything is
    /// written. With `replace` the name becomes the document's path. 0 when cancelled or failed.
    BOOL DoSave(const char* name, BOOL replace = 1) override;
    /// "Save Changes to the <program> document "<title>"?" when the document is modified: Yes
    /// saves (1 when that worked), No closes without saving (1), Cancel keeps it open (0).
    BOOL SaveModified() override;
};
