// MarkerDialogView.h -- the marker dialog of a later injection: what it asks, what the operator
// answered and the choices remembered for the rest of the run.
#pragma once

#include <ui/MessageBoxTypes.h>
#include <ui/Types.h>

#include <string>

/// What the marker dialog of a later injection asks and what the operator answered.
struct CMarkerDialogRequest {
    BOOL askMarker = FALSE, askPlateID = FALSE, askCopy = FALSE;
    std::string markerName; ///< starts as the carried marker name
    std::string plateID; ///< the plate ID entered
};

/// The marker dialog's choices remembered for the rest of the run.
struct CMarkerDialogChoices {
    BOOL askMarkerAgain = TRUE, askPlateIDAgain = TRUE, copySampleNames = TRUE;
};

/// The main frame's marker dialog.
class CMarkerDialogView {
public:
    virtual ~CMarkerDialogView() = default;
    virtual CMarkerDialogChoices GetMarkerDialogChoices() = 0;
    /// Runs the marker dialog modally; `dialogOut`, when given, points to it while it runs so that
    /// the end of the injection time can close it. IDOK (the choices remembered) or IDCANCEL.
    virtual int RunMarkerDialog(CMarkerDialogRequest& request, void** dialogOut) = 0;
};

/// A program without the dialog: the first choices, and the dialog cancelled.
class CNoMarkerDialog : public CMarkerDialogView {
public:
    CMarkerDialogChoices GetMarkerDialogChoices() override { return {}; }
    int RunMarkerDialog(CMarkerDialogRequest&, void**) override { return IDCANCEL; }
};
