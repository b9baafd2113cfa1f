// shellwx/CImageDocHostWx.h -- the windows the image documents reach: the file-kind save dialog
// owned by the main window, the application's open documents and message-box state, and the main
// frame that brings a document's frame to the front.
#pragma once

#include <shell/ImageDocHost.h>

class CBlotaraApp;

class CImageDocHostWx : public ImageDocHost {
public:
    explicit CImageDocHostWx(CBlotaraApp& app) : m_app(app) { }

    /// A ZQFileDialog for saving (read-only box hidden, overwriting confirmed) with the request's
    /// kinds; the chosen path and its kind.
    std::optional<SaveFileChoice> ChooseSaveFile(const SaveFileRequest& request) override;
    CDocument* FindOpenDocument(const char* path, BOOL returnDocument) override;
    bool IsExiting() override;
    bool InMessageBox() override;
    void DestroySplash() override;
    void ActivateDocumentFrame(CBlotaraImageDoc& doc) override;
    /// The canvases of the document's views read the re-opened images; the active image view's
    /// canvas, when it shows the document, hands its drawing and mouse to its object document
    /// again and is drawn anew at once.
    void DocumentReopened(CBlotaraImageDoc& doc) override;
    /// The answers of the main frame's active image view and its frame.
    bool ActiveFrameShowsOverlay() override;
    int ActiveViewChannel() override;
    CBlotaraImageDoc* ActiveImageDocument() override;
    /// The Inspector and Image Properties panes of the document and of its managers go.
    void DocumentClosing(CBlotaraImageDoc& doc) override;

private:
    CBlotaraApp& m_app;
};
