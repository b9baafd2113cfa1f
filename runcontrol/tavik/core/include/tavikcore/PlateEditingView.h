// PlateEditingView.h -- what the run document asks of the plate set-up page: the plate catalog's
// current plate with its callers and sample names, the plate under edit and a sheet imported as a
// plate, and the plate parameter view's instrument page.
#pragma once

#include <ui/Types.h>

#include <string>
#include <vector>

struct CAttributes;

/// The plate set-up page as the run document sees it.
class CPlateEditingView {
public:
    virtual ~CPlateEditingView() = default;
    /// The plate catalog box's current plate, or null.
    virtual const CAttributes* GetCurrentPlate() = 0;
    /// The plate catalog box's current plate takes the run time changed during its run.
    virtual void SetCurrentPlateRunTime(int minutes) = 0;
    /// The task view fills one base-caller list text per capillary from the plate catalog;
    /// FALSE when no capillary has a base caller (the view has said so).
    virtual BOOL CheckBaseCallers(std::vector<std::string>& callers) = 0;
    /// The current plate record's sample name of well `well`.
    virtual std::string GetSampleName(int well) = 0;
    /// The plate whose edit is open in the plate set-up page; empty when none.
    virtual std::string GetPlateUnderEdit() = 0;
    /// The plate set-up page imports a typed plate or sheet name as a new plate.
    virtual BOOL ImportPlateSheet(const std::string& name) = 0;
    /// The plate parameter view shows its instrument-parameter page again.
    virtual void RefreshInstrumentParameterPage() = 0;
};

/// A program without a plate set-up page: no current plate, no callers, nothing under edit.
class CNoPlateEditing : public CPlateEditingView {
public:
    const CAttributes* GetCurrentPlate() override { return nullptr; }
    void SetCurrentPlateRunTime(int) override { }
    BOOL CheckBaseCallers(std::vector<std::string>&) override { return FALSE; }
    std::string GetSampleName(int) override { return {}; }
    std::string GetPlateUnderEdit() override { return {}; }
    BOOL ImportPlateSheet(const std::string&) override { return FALSE; }
    void RefreshInstrumentParameterPage() override { }
};
