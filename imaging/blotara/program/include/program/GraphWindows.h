// program/GraphWindows.h -- the graph windows in the program: the graph document's file kind and
// template, the host that answers the documents' questions with the program's windows, and what
// they plug into the program's wiring.
#pragma once

#include <graphs/GraphDocHost.h>

#include <memory>

class CBlotaraApp;

namespace blotara {

/// What the graph documents ask of the program, answered by its application and main frame.
class GraphDocHostWx : public GraphDocHost {
public:
    explicit GraphDocHostWx(CBlotaraApp& app);
    GraphDocHostWx(const GraphDocHostWx&) = delete;
    GraphDocHostWx& operator=(const GraphDocHostWx&) = delete;

    bool inMessageBox() const override;
    /// The save dialog for graph files, owned by the active window.
    std::optional<std::string> askSaveAsPath() override;
    std::optional<std::string> askHistogramSavePath() override;
    std::string dialogFolder() const override;
    std::vector<std::string> otherOpenGraphPaths() const override;
    void activateDocumentFrame(CDocument* doc) override;
    void releasePanes(CDocument* doc) override;
    void closeActiveFrame() override;
    void closeGoesOn(bool withoutSaving) override;
    void closeAbandoned() override;
    std::string appName() const override;

private:
    CBlotaraApp& m_app;
};

/// Adds the graph and histogram documents' templates and file kinds (".gph", ".hst") to `app`, and
/// gives it the documents' host, the graph frames' class and the graph selection observer for the
/// wiring its main window makes. Returns the documents' host, which must outlive the main window
/// and go before `app`.
std::unique_ptr<GraphDocHostWx> registerGraphWindows(CBlotaraApp& app);

} // namespace blotara
