// RunState.cpp -- the run state of the current application restored at start-up and on an
// application switch: the override dialog, the chemistry and catalog boxes, the index position
// and the plate and run of an unfinished 4x96 run.
#include <tavikcore/MacrosAndApps.h>
#include <tavikcore/Messages.h>
#include <tavikcore/ProtocolOptions.h>
#include <tavikcore/TavikDoc.h>
#include <tavikcore/TavikViews.h>

#include <os/Numbers.h>
#include <platewise/ChemistryBox.h>
#include <platewise/PlateCatalogBox.h>
#include <sampleio/CapNaming.h>
#include <ui/MessageBoxTypes.h>

void CTavikDoc::RecreateOverrideDialog()
{
    if (ms_views)
        ms_views->FrameDialogs().RecreateOverrideDialog(CMacrosAndApps::GetProtocolCount());
}

// Boxes are switched to the current application first, because the search for the unfinished plate
// further down goes through the catalog. At start-up the boxes are initialised; on a switch their
// records are refreshed.
void CTavikDoc::RestoreRunState(BOOL initial)
{
    RecreateOverrideDialog();
    const std::string application = CMacrosAndApps::GetApplicationName();
    const int type = CMacrosAndApps::GetApplicationType();
    // A box that does not exist or has another type gives null, and the steps for it are skipped.
    auto* chemistry = dynamic_cast<CChemistryBox*>(CItemListBaseBox::GetExistingBox(227));
    auto* catalog = dynamic_cast<CPlateCatalogBoxTavik*>(CItemListBaseBox::GetExistingBox(200));
    if (chemistry) {
        chemistry->SetCurrentApp(application.c_str(), type);
        if (initial)
            chemistry->Initialize();
        else {
            // The catalog selection is dropped before either box refreshes its records, so no
            // refresh works with a selection from before the switch.
            if (catalog)
                catalog->SelectRecord(-1);
            chemistry->RefreshRecords(1, 0);
        }
    }
    if (catalog) {
        catalog->SetCurrentApp(application.c_str(), type);
        if (initial) {
            catalog->Initialize();
            catalog->Sort(1);
        } else
            catalog->RefreshRecords(1, 0);
    }

    const CProtocolOptions& options = CProtocolOptions::Get();
    const bool type1 = CSampleioNaming::GetInstrumentType() == kInstrument96On384;
    const bool next = options.m_nNextPositionMode == 1;
    CLastRunRecord* record = GetLastRunRecord();
    if (type1) {
        // Resuming needs next-position mode and a record with a position; -1 stands for none.
        // Otherwise the position is where the options' starting index lies: in next-position mode
        // with the order "2143", index 1 lies at place 1.
        const bool resume = next && record && record->m_nIndexPosition != -1;
        CSampleioNaming::SetIndexPosition(resume ? record->m_nIndexPosition : options.GetIndexOrder(0, 0));
    }
    if (type1 && next && record) {
        std::string plate, run;
        record->GetPlateRun(&plate, &run, nullptr);
        // A completed run, or a record lacking plate, run or position, has nothing to resume and
        // needs no search in the catalog.
        if (!plate.empty() && !run.empty() && record->m_nIndexPosition != -1 && !record->IsComplete() &&
            catalog) {
            std::string barCode;
            if (!catalog->FindPlateByNameAndRunID(nullptr, plate.c_str(), run.c_str(), nullptr, nullptr,
                                                  &barCode)) {
                tavik::showMessage(
                    os::format("The Plate/Run '%s/%s' has been removed from the Plate "
                               "Catalog.\nYou will need to run a new plate at Index Position 1.",
                               plate.c_str(), run.c_str()),
                    MB_ICONINFORMATION);
                // Without its plate the run cannot go on, so the record is emptied and the
                // position set above from that record is replaced by the starting one.
                record->Clear();
                CSampleioNaming::SetIndexPosition(options.GetIndexOrder(0, 0));
                if (ms_views)
                    ms_views->FrameTimers().ResetSplashTimer();
            } else
                record->SetPlateRun(nullptr, nullptr, barCode.c_str());
        }
        SetRunTitle(plate.c_str(), run.c_str());
    } else
        SetRunTitle(nullptr, nullptr);
    // Skipped at start-up; after a switch the open page would otherwise still show the values from
    // before.
    if (!initial && ms_views)
        ms_views->PlateEditing().RefreshInstrumentParameterPage();
}
