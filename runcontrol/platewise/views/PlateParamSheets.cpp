// PlateParamSheets.cpp -- the plate parameter view's plate ID entry, the import of a parameter
// sheet named by it, and plate templates.
#include <platewise/Messages.h>
#include <platewise/PlateCatalogBox.h>
#include <platewise/PlateParamView.h>
#include <platewise/PlateSetupLog.h>
#include <platewise/PsdFile.h>

#include <ui/MessageBox.h>

#include <map>

// Turns a plate ID into a parameter sheet import. FinishPlate, run when the focus reaches another
// control, hands the ID to ImportParameters, which gets the file name from GetPSDPath, loads it
// through the m_pPSDFile that CreatePSDFile makes and writes the values to the controls. The
// folder setting goes in front of the name as it stands, so it has to end with a separator.
// Templates take another route: a local CPlateParamTemplate in each call moves values between a
// file and the same controls.
std::string CPlateParamView::GetPSDPath(const char* name)
{
    // A scanned or typed name is a file name in the sheet folder, never a path of its own.
    const std::string n = name ? name : "";
    if (n.find_first_of("/\\") != std::string::npos)
        return {};
    return m_static_IniAttributes.m_csPSDDirectory + n + ".psd";
}

BOOL CPlateParamView::CreatePSDFile(std::string* pError)
{
    // The object is kept even when it reports an init error. ImportParameters ignores this
    // method's result and goes on to use m_pPSDFile, so the pointer must not be null afterwards.
    m_pPSDFile = std::make_unique<CPSDFile>(m_pChemistryBox.get());
    if (m_pPSDFile->GetInitError().empty())
        return TRUE;
    if (pError)
        *pError = m_pPSDFile->GetInitError();
    return FALSE;
}

BOOL CPlateParamView::FinishPlate(BOOL bSaving)
{
    if (!m_bPlateIDTouched)
        return TRUE;
    // Cleared before the import, so a focus handler that calls back during it returns at once
    // instead of importing the same name again.
    m_bPlateIDTouched = FALSE;
    const std::string text = GetDlgItemText(50251);
    // bSaving goes in as bNoSave, so an import made during a save starts no save of its own. A
    // failed import counts only when a sheet is required.
    if (!text.empty() && m_bImport && !ImportParameters(text.c_str(), FALSE, bSaving) &&
        m_static_IniAttributes.m_bPSDRequired) {
        SetDlgItemText(50251, "");
        return FALSE;
    }
    return TRUE;
}

void CPlateParamView::FocusPlateID()
{
    if (wxWindow* w = GetDlgItem(50251))
        w->SetFocus();
}

BOOL CPlateParamView::ImportParameters(const char* name, BOOL bNewPlate, BOOL bNoSave)
{
    if (!m_pBox)
        return FALSE;
    CPlateSetupLog& log = *m_pBox->GetPlateSetupLog();
    const std::string path = GetPSDPath(name);
    if (m_pBox->IsSNPApp())
        CleanSampleNames();
    if (bNewPlate) {
        if (m_pBox->IsModified() && !m_pBox->IsNewFromSelPlateDlg() &&
            platewise::showMessage(
                "You will lose the unsaved changes in the Plate Setup window due to automatic Plate Setup.",
                MB_OKCANCEL) == IDCANCEL)
            return FALSE;
        m_pBox->UndoModify(TRUE);
        m_pBox->New();
        m_pBox->SetNewFromSelPlateDlg(TRUE);
        SetDlgItemText(50251, name ? name : "");
    }
    m_pBox->SetBarcode(name);
    log.WriteLineIndent("Load .PSD file...");
    log.WriteLine((std::string("Name (bar code) entered - \"") + (name ? name : "") + "\"").c_str());
    log.WriteLine(("PSD directory - \"" + m_static_IniAttributes.m_csPSDDirectory + "\"").c_str());
    log.WriteLineIndent(("Loading File - \"" + path + "\"").c_str());
    if (!m_pPSDFile)
        CreatePSDFile(nullptr);
    BOOL result = FALSE;
    // A name with a path separator names no sheet: it fails as a missing one does.
    if (!path.empty() && m_pPSDFile->Load(path.c_str())) {
        log.WriteLineIndent("Loading Successful");
        std::map<std::string, std::string> userDefined;
        // While this is set markEdited returns at once, so filling the controls is not taken for
        // typing.
        m_bLoading = TRUE;
        m_pPSDFile->SetScreenStrings(this, userDefined);
        m_bLoading = FALSE;
        std::vector<std::pair<std::string, std::string>> pairs(userDefined.begin(), userDefined.end());
        m_pBox->GetExtraAttrObject()->SetFromMap(pairs, false);
        log.Unindent();
        result = TRUE;
    } else {
        log.WriteLineIndent("Loading Failed");
        if (!m_static_IniAttributes.m_bPSDRequired && !bNewPlate) {
            log.WriteLine("Ignored as in the current setup PSD is NOT required.");
            log.Unindent();
        } else {
            const std::string shownPath = path.empty() ? std::string(name ? name : "") : path;
            std::string message = "Failed to load file:\n" + shownPath;
            log.WriteLine("Failed to load file:");
            log.WriteLineIndent(shownPath.c_str());
            const std::string error = m_pPSDFile->GetInitError();
            if (error.find("cannot find the file specified") == std::string::npos) {
                message += "\n" + error;
                log.WriteLine(error.c_str());
            }
            log.Unindent();
            log.WriteLine("This is error as in the current setup PSD IS required.");
            m_pBox->UndoModify(TRUE);
            ShowWrongValueMsg(message.c_str(), TRUE);
            log.Unindent();
        }
    }
    // These two close the indents of "Load .PSD file..." and "Loading File"; each branch above
    // closes what it opened itself.
    log.Unindent();
    log.Unindent();
    if (result && (bNewPlate || (m_static_IniAttributes.m_bSaveAfterImport && !bNoSave))) {
        if (m_pBox->IsModified()) {
            m_pBox->SetAutoSave(TRUE);
            const BOOL saved = m_pBox->Save(TRUE, nullptr);
            m_pBox->SetAutoSave(FALSE);
            if (bNewPlate)
                result = saved;
        }
        // FinishPlate imports only while m_bImport is set, so once the box has no unsaved changes
        // a return to the plate ID loads no sheet.
        m_bImport = m_pBox->IsModified();
    }
    return result;
}

BOOL CPlateParamView::LoadTemplate(const char* path)
{
    CPlateSetupLog* log = m_pBox ? m_pBox->GetPlateSetupLog() : nullptr;
    if (log)
        log->WriteLineIndent((std::string("Loading File: \"") + (path ? path : "") + "\"").c_str());
    CPlateParamTemplate tpl(m_pChemistryBox.get());
    if (tpl.Load(path)) {
        // UpdateData(FALSE) writes m_csPlateID back to the control, so an ID typed since the last
        // exchange has to be taken over here or it would be lost.
        m_csPlateID = GetDlgItemText(50251);
        if (log)
            log->WriteLineIndent("Loading Successful");
        tpl.SetScreenStrings(this, nullptr);
        EnableControls(TRUE);
        // EnableControls can disable the plate ID but does not enable it, hence the separate call.
        EnablePlateID(TRUE);
        if (log)
            log->Unindent();
    }
    if (log)
        log->Unindent();
    return TRUE;
}

BOOL CPlateParamView::SaveTemplate(const char* path)
{
    CPlateParamTemplate tpl(m_pChemistryBox.get());
    tpl.GetScreenStrings(this);
    return tpl.Save(path);
}

BOOL CPlateParamView::CheckTemplate(const char* path)
{
    CPlateParamTemplate tpl(m_pChemistryBox.get());
    return tpl.Load(path);
}
