// InjectionHeaders.cpp -- the file-name stems and the extended header of every capillary for the
// coming injection: from the plate record for the first, from the injection's parameter sheet
// (and the marker dialog) for a later one.
#include <tavikcore/TavikDoc.h>

#include <tavikcore/ProtocolOptions.h>
#include <tavikcore/RunFileSet.h>
#include <tavikcore/TavikViews.h>

#include <ledgrid/ItemListBaseBox.h>
#include <platewise/Attributes.h>
#include <platewise/PlateCatalogBox.h>
#include <platewise/PsdFile.h>
#include <sampleio/Sampleio.h>

BOOL CTavikDoc::PrepareInjection(CPSDFileAddInjection* parameterSheet, void** markerDialogOut)
{
    if (markerDialogOut)
        *markerDialogOut = nullptr;
    const bool later = parameterSheet && !parameterSheet->IsFirstInjection();
    auto fail = [&] {
        if (markerDialogOut)
            *markerDialogOut = nullptr;
        // A repeated attempt must start from the values the sheet found.
        if (later)
            CPSDFileAddInjection::RestoreValuesToBeCarried();
        return FALSE;
    };
    if (!m_pRunFileSet)
        InitRunHeaders();
    CPlateCatalogBoxTavik* box = CPlateCatalogBoxTavik::Existing();

    if (later) {
        int markerMissing = 0, noSampleNames = 0;
        std::string plateID, error;
        if (!parameterSheet->Load(markerMissing, noSampleNames, plateID, error)) {
            if (error.empty())
                error = "Could not load file:\n" + parameterSheet->GetPath();
            if (ms_views)
                ms_views->FrameMessages().ShowAsyncMessage(error);
            else
                ShowMessage(error.c_str(), MB_OK);
            // Nothing was carried over yet, so there is nothing to restore.
            return FALSE;
        }
        const CProtocolOptions& options = CProtocolOptions::Get();
        const CMarkerDialogChoices choices =
            ms_views ? ms_views->MarkerDialog().GetMarkerDialogChoices() : CMarkerDialogChoices{};
        CMarkerDialogRequest request;
        request.askMarker =
            markerMissing && options.m_nAdditionalMarkerNameSuggested != 0 && choices.askMarkerAgain;
        request.askPlateID = plateID.empty() && options.m_nPlateIdSuggested != 0 && choices.askPlateIDAgain;
        request.askCopy = noSampleNames && options.m_nCopyMissingSampleNames == 1 &&
                          CPSDFileAddInjection::HasSampleNamesToCopy();
        request.markerName = CPSDFileAddInjection::GetMarkerNameToBeCarried();
        BOOL copy = FALSE;
        if (request.askMarker || request.askPlateID || request.askCopy) {
            const int answer =
                ms_views ? ms_views->MarkerDialog().RunMarkerDialog(request, markerDialogOut) : IDCANCEL;
            if (markerDialogOut)
                *markerDialogOut = nullptr;
            if (answer != IDOK)
                return fail();
            if (request.askPlateID && !request.plateID.empty()) {
                plateID = request.plateID;
                parameterSheet->SetPlateID(plateID.c_str());
            }
            copy = request.askCopy && ms_views &&
                   ms_views->MarkerDialog().GetMarkerDialogChoices().copySampleNames;
        }
        if (markerMissing)
            parameterSheet->SetMarkerName(request.markerName.c_str());
        // Carried names only fill in for names the sheet lacks; beside its own they would give a
        // capillary two sample names.
        if (noSampleNames && (options.m_nCopyMissingSampleNames == 2 || copy))
            parameterSheet->CopySampleNames();
        if (box)
            box->GetAttributesForUpdate()->csPlateID = plateID;
    } else {
        static const CAttributes noPlate;
        const CAttributes* record = box        ? box->GetAttributeCopy()
                                    : ms_views ? ms_views->PlateEditing().GetCurrentPlate()
                                               : nullptr;
        if (!record)
            record = &noPlate;
        for (int c = 0; c < m_nCapillaries; ++c) {
            int well = -1, capillary = c;
            Sampleio::MapCapIndex(well, capillary, 0);
            const bool known = well >= 0 && std::size_t(well) < record->csaFinalFileNames.size();
            m_pRunFileSet->SetFileStem(c,
                                       known ? record->csaFinalFileNames[std::size_t(well)] : std::string());
        }
    }

    // Without the plate catalog (a document with no windows) there is no record to build from.
    if (!box)
        return TRUE;
    m_extendedHeaders.resize(std::size_t(m_nCapillaries));
    if (!later) {
        // The run part is the same for every capillary: build it once.
        std::vector<std::uint8_t> runPart;
        if (!box->CReateExtendedHeader(runPart, -1, parameterSheet, 0, 0))
            return fail();
        for (auto& header : m_extendedHeaders)
            header = runPart;
    }
    for (int c = 0; c < m_nCapillaries; ++c) {
        std::vector<std::uint8_t>& header = m_extendedHeaders[std::size_t(c)];
        if (later && !box->CReateExtendedHeader(header, -1, parameterSheet, 0, 0))
            return fail();
        if (!box->CReateExtendedHeader(header, c, parameterSheet, 0, 0))
            return fail();
    }
    return TRUE;
}
