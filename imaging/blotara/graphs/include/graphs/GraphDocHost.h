// graphs/GraphDocHost.h -- what a graph document asks of the program around it: its message-box
// state, the Save As dialog, the other graph windows, frames and the Inspector's panes.
#pragma once

#include <optional>
#include <string>
#include <vector>

class CDocument;

namespace blotara {

/// The program installs one host; without one a document runs as if no window existed (no dialog
/// answers, no other windows, nothing to release).
class GraphDocHost {
public:
    virtual ~GraphDocHost() = default;

    /// Whether one of the program's own message boxes is up.
    virtual bool inMessageBox() const { return false; }
    /// The save dialog for graph files; nothing when cancelled. A name without a folder is taken
    /// in dialogFolder().
    virtual std::optional<std::string> askSaveAsPath() { return std::nullopt; }
    virtual std::string dialogFolder() const { return {}; }
    /// The save dialog of an untitled histogram: graph files offered, and a question before an
    /// existing file is replaced.
    virtual std::optional<std::string> askHistogramSavePath() { return askSaveAsPath(); }
    /// The files of the graph and histogram windows other than the active one.
    virtual std::vector<std::string> otherOpenGraphPaths() const { return {}; }
    /// Brings the document's frame forward before a question about it.
    virtual void activateDocumentFrame(CDocument*) { }
    /// The Inspector hides the document's pane and destroys the panes bound to it.
    virtual void releasePanes(CDocument*) { }
    /// Sends the active child frame its close.
    virtual void closeActiveFrame() { }
    /// The save prompt let the close go on; `withoutSaving` when the user answered No.
    virtual void closeGoesOn(bool /*withoutSaving*/) { }
    /// The save prompt stopped the close (or the program's exit).
    virtual void closeAbandoned() { }
    /// The program's name in the save prompt.
    virtual std::string appName() const { return "Blotara"; }
};

/// Installs `host` (not owned; null restores the default) and returns the one before.
GraphDocHost* setGraphDocHost(GraphDocHost* host);
GraphDocHost& graphDocHost();

} // namespace blotara
