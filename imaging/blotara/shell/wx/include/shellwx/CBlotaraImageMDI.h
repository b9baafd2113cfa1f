// shellwx/CBlotaraImageMDI.h -- the image frame: a tab of the main window showing one image
// document. A document of several channels opens with one pane per channel shown in overlay;
// closing asks the document's save prompt.
#pragma once

#include <blotara/DispXMgr.h>
#include <shell/CPreferences.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

class BLOTARA41MDrawObjectMgr;
class CView;
class DOMDoc;
class DispXObjectView;
class InspVolumeReport;
class MDrawObjectMgr;

class CBlotaraImageMDI : public blotara::DispXMgr {
    DECLARE_DYNCREATE(CBlotaraImageMDI)
public:
    // The Analysis menu's volume report commands.
    enum : int {
        ID_VOLUME_REPORT_SETUP = 5834,
        ID_AUTO_VOLUME_REPORT = 10095,
    };
    CBlotaraImageMDI();
    /// Lets go of the displays it gave the object managers.
    ~CBlotaraImageMDI() override;

    void ActivateFrame(int show = -1) override;
    /// The first activation's placement of the Inspector and Image Properties windows beside
    /// the image (the frame itself is a tab and stays where the tabs are).
    void PlaceToolWindows();
    /// The first activation's reading of the objects kept with the image: a single image's into
    /// its merged manager, each channel's into the channel's manager.
    void LoadImageObjects();
    /// The manager the volume report commands work on: the shown channel's outside the overlay,
    /// else the merged one; null without an image view or draw objects.
    MDrawObjectMgr* ReportManager() const;
    /// "&Volume Report Setup..." of the Analysis menu: the setup for this image window only.
    int OnVolumeReportSetup();
    /// "&Auto Volume Report": the Volume Report pane of the report manager in the Inspector, its
    /// Display box ticked and its report run. The pane, or null when there was nothing to report on.
    InspVolumeReport* OnAutoVolumeReport();
    void ShowOverlay() override;
    void ShowSideBySide() override;

    /// 0 single view, 1 overlay, 2 side by side.
    int m_nArrangement = 0;
    /// 3 several separated channels, 1 one separated channel, 4 several unseparated ones, else 0.
    int m_nChannelLayout = 0;
    /// The frame's own preferences: a copy of the main window's when the frame is made (null
    /// without a main window). The volume report setup of the image changes only this one.
    std::unique_ptr<CPreferences> m_pPreferences;

private:
    /// Binds `pane`'s display to `channel`'s manager when the manager has no display yet, its
    /// canvas to `channel`, and reads the objects kept with `imagePath`.
    void bindPane(CView* pane, DOMDoc* channel, const std::string& imagePath);
    void releaseObjectViews();
    void bindVolumeCommands();
    std::vector<std::pair<BLOTARA41MDrawObjectMgr*, std::unique_ptr<DispXObjectView>>> m_objectViews;
    /// The document's save prompt first: Cancel keeps the frame; otherwise its objects count as
    /// saved and the frame closes.
    void onClose(wxCloseEvent& event);
    bool m_activated = false;
};
