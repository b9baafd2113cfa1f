// graphs/CBlotaraGraphDoc.h -- the document of a graph window: line profiles and region histograms
// read from and written to graph files (.gph), with Save As and the save prompt.
#pragma once

#include <plotkit/DataVect.h>

#include <ui/Types.h>

#include <span>

/// The graph document type's strings: title, document name, new-file name, filter, extension,
/// registry id and name, and the program's two own fields.
inline constexpr const char* kGraphDocString =
    "\nUntitled\nGRAPH Format File\nGraph Files(*.gph)\n.gph\nGraphFileType\n"
    "GRAPH File Type\nQGRP\nGraph Files";

/// The colours this program's graphs offer, in the order the attribute pane lists them; its graphs
/// draw in them on screen too (they have no palette).
inline constexpr COLORREF kBlotaraGraphColours[12] = {
    RGB(0, 0, 0),   RGB(0, 0, 255), RGB(255, 0, 0), RGB(0, 127, 127),   RGB(127, 0, 127), RGB(127, 127, 0),
    RGB(0, 0, 127), RGB(127, 0, 0), RGB(0, 127, 0), RGB(127, 127, 127), RGB(127, 0, 255), RGB(255, 0, 127)};

class CBlotaraGraphDoc : public C2DDataVect {
    DECLARE_DYNCREATE(CBlotaraGraphDoc)
public:
    /// Registers the program's series kinds with the graph library (graphs/GraphSeriesKinds.h).
    CBlotaraGraphDoc();

    /// An empty graph; the base refuses File New, a graph document starts empty.
    BOOL OnNewDocument() override;
    /// Refused while the program's own message box is up; records whether the file is read-only.
    BOOL OnOpenDocument(const char* path) override;
    BOOL OnSaveDocument(const char* path) override;
    std::span<const COLORREF> graphColours() const override { return kBlotaraGraphColours; }
    /// Releases the Inspector's panes of this document.
    virtual void OnCloseDocument();

    /// File Save: to the document's file, or through Save As when it has none or may not write it.
    BOOL OnFileSave() { return DoFileSave(); }
    BOOL DoFileSave();
    /// File Save As.
    void OnFileSaveAs() { saveAs(true); }
    /// Saves under `name` (taking it as the document's path when `replace`), or runs Save As when
    /// there is no name.
    virtual BOOL DoSave(const char* name, BOOL replace = 1);
    BOOL DoSaveAs() { return saveAs(false); }
    /// File Close: the active frame is asked to close.
    void OnFileClose();
    /// The save prompt before a close; 1 when the document may close.
    virtual BOOL SaveModified();

    BOOL IsReadOnly() const { return m_bReadOnly; }

    int m_bReadOnly = 0;

protected:
    /// Whether a file exists at `path` that the user may not write.
    static bool bIsReadOnlyFile(const std::string& path);
    /// The save dialog's answer completed: a bare name goes to the dialog's folder, a name without
    /// an extension takes ".gph".
    static std::string CompletedSavePath(const std::string& answer);

private:
    /// Save As; the command reports a read-only target in its own words.
    BOOL saveAs(bool command);
};
