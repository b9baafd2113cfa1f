// shell/ImageDocHost.h -- what the image document asks of the windows around it: the save dialog,
// the open documents, the active frame and view. The program installs the window side; tests
// install a scripted one.
#pragma once

#include <ui/Types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class CDocument;
class CBlotaraImageDoc;

struct SaveFileRequest {
    std::string defaultExtension; ///< "gel" or "ds"
    std::string initialName; ///< "*.gel" or "*.ds"
    std::vector<std::pair<std::string, std::uint32_t>> filters; ///< title and file-type bit
};

struct SaveFileChoice {
    std::string path;
    std::uint32_t fileType = 0; ///< the type bit of the chosen name's extension, 0 for none
};

class ImageDocHost {
public:
    virtual ~ImageDocHost() = default;
    /// Runs the save dialog; nothing when the user cancelled.
    virtual std::optional<SaveFileChoice> ChooseSaveFile(const SaveFileRequest& request) = 0;
    /// The open document with the file, or the channel image that has it (returnDocument FALSE);
    /// null when the file is not open.
    virtual CDocument* FindOpenDocument(const char* path, BOOL returnDocument) = 0;
    /// Whether the application is exiting (Exit chosen, not cancelled).
    virtual bool IsExiting() { return false; }
    /// Whether the application is showing a message box right now.
    virtual bool InMessageBox() { return false; }
    /// Takes the start-up picture away: an opened image (and any question its opening asks) must
    /// not sit behind it.
    virtual void DestroySplash() { }
    /// Whether the active image frame shows its channels as an overlay.
    virtual bool ActiveFrameShowsOverlay() { return false; }
    /// The channel index of the active image frame's active view (0 without one).
    virtual int ActiveViewChannel() { return 0; }
    /// Brings the document's frame to the front.
    virtual void ActivateDocumentFrame(CBlotaraImageDoc&) { }
    /// The document was switched to a new file: the active view's canvas draws its objects anew.
    virtual void DocumentReopened(CBlotaraImageDoc&) { }
    /// The document of the active image frame's active view, when that view shows an image
    /// document; the information panes show it.
    virtual CBlotaraImageDoc* ActiveImageDocument() { return nullptr; }
    /// The document is closing, its object managers still open: the windows let go of every
    /// pane they made for it or for its managers.
    virtual void DocumentClosing(CBlotaraImageDoc&) { }
};
