// RunPath.cpp -- the run ID and run folder of the coming injection, and what the plate record
// keeps of them.
#include <tavikcore/TavikDoc.h>

#include <tavikcore/Events.h>
#include <tavikcore/MacrosAndApps.h>
#include <tavikcore/ProtocolOptions.h>
#include <tavikcore/TavikViews.h>

#include <ledgrid/ItemListBaseBox.h>
#include <platewise/Attributes.h>
#include <platewise/PlateCatalogBox.h>
#include <platewise/PlateSettings.h>
#include <sampleio/CapNaming.h>
#include <sampleio/Sampleio.h>

#include <algorithm>

// Settles the run ID first and then the folder, because the folder name contains the ID. A run
// continuing at another index position keeps its plate's ID; a new one takes a fresh ID unless
// commands are merely being listed. FALSE means there is no plate or the path is too long.
BOOL CTavikDoc::PrepareRunPath(BOOL record)
{
    auto* box = CPlateCatalogBoxTavik::Existing();
    CAttributes* rec = box ? box->GetAttributesForUpdate() : nullptr;
    // The catalog's editable record comes first. When the plate comes from the editing view
    // instead, rec stays null and nothing is written back to a record.
    const CAttributes* plate = rec ? rec : ms_views ? ms_views->PlateEditing().GetCurrentPlate() : nullptr;
    if (!plate)
        return FALSE;
    const std::string plateID = CMacrosAndApps::IsSnp() ? plate->csPlateSetID : plate->csPlateID;
    const bool continuing = ms_views && ms_views->TaskView().IsContinuingAtAnotherIndex();

    if (record && rec && Sampleio::GetInstrumentType() == kInstrument96On384) {
        const int index = Sampleio::GetIndexPosition();
        // Positions count from 0 but are stored as digits from 1, so position 0 becomes '1'.
        // Continuing with "12" at position 1 removes the '2' and appends it again, giving "12" and
        // not "122".
        const char digit = char('1' + index);
        // A run that goes on at another index position must not list this one twice.
        if (continuing)
            rec->csIndexPositions.erase(
                std::remove(rec->csIndexPositions.begin(), rec->csIndexPositions.end(), digit),
                rec->csIndexPositions.end());
        else
            rec->csIndexPositions.clear();
        rec->csIndexPositions += digit;
        // Translates the place in the order into the index number that the options list there.
        rec->nDefaultIndex = CProtocolOptions::Get().GetIndexAt(index);
    }

    if (continuing) {
        m_csRunID = plate->csRunID;
        if (record && box)
            box->SetRunningPlate(plateID.c_str(), m_csRunID.c_str());
        if (CProtocolOptions::Get().m_bSameStorageForAllIndexes) {
            // Every index position of the plate writes into the folder the first one made.
            const std::size_t cut = m_csRunFolder.find_last_of("\\/");
            // Just the last folder name is replaced: "D:\Data\P1Run4" with plate P1 and ID Run5
            // becomes "D:\Data\P1Run5". The parent thus stays the same even if the storage path
            // has changed since.
            m_csRunFolder = (cut == std::string::npos ? std::string() : m_csRunFolder.substr(0, cut + 1)) +
                            plateID + m_csRunID;
            return TRUE;
        }
        if (!CheckPathLength(plateID.c_str(), nullptr))
            return FALSE;
        m_csRunFolder = ComposeRunFolder(plateID, m_csRunID);
        return TRUE;
    }

    // A listing only shows the commands; it takes no new run ID.
    if (!CEventInOut::IsListing() && ms_views) {
        m_csRunID = ms_views->TaskView().GetNewRunID();
        if (rec)
            rec->csRunID = m_csRunID;
    }
    // Checked before m_csRunFolder changes, so a refusal keeps the former folder, although the new
    // run ID has already been taken.
    if (!CheckPathLength(plateID.c_str(), nullptr))
        return FALSE;
    m_csRunFolder = ComposeRunFolder(plateID, m_csRunID);
    if (record && box) {
        box->SetRunningPlate(plateID.c_str(), m_csRunID.c_str());
        if (ms_views && ms_views->CapillaryWindows().HasRunImageView())
            SetRunTitle(plateID.c_str(), m_csRunID.c_str());
    }
    // Fills a blank only; a base caller chosen for the plate stays.
    if (rec && rec->csBaseCaller.empty())
        rec->csBaseCaller = CPlateParamSettings::m_static_IniAttributes.m_csDefaultBaseCaller;
    return TRUE;
}

// "D:\Data", "P1" and "Run5" give "D:\Data\P1Run5". An application without a storage path yields a
// folder that starts with the backslash.
std::string CTavikDoc::ComposeRunFolder(const std::string& plateID, const std::string& runID) const
{
    const int current = CMacrosAndApps::GetCurrentApplication();
    const std::string storage = current >= 0 && std::size_t(current) < m_csaStoragePaths.size()
                                    ? m_csaStoragePaths[std::size_t(current)]
                                    : std::string();
    return storage + "\\" + plateID + runID;
}
