// PluginModule.h -- the plug-in module loaded the way a host loads it, with every export bound by
// name through the shared types.
#pragma once

#include <callplug/PluginAbi.h>

#include <testkit/TempRoot.h>

#include <dlfcn.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <string>

namespace callplug::test {

// Opens the shared module with dlopen and looks up each export by name, so that tests call it
// through function pointers as a host would. Construction either binds all the pointers or throws,
// so a test never holds a half-bound object. Samples live inside the module between calls, which
// is why destruction cleans up before it unloads.
class PluginModule {
public:
    /// Loads the module with the current folder elsewhere, so that nothing is found through it.
    PluginModule()
    {
        const std::filesystem::path previous = std::filesystem::current_path();
        std::filesystem::current_path(m_elsewhere.path());
        // RTLD_NOW resolves the module's undefined functions here, so a missing dependency fails
        // the load instead of a later call. RTLD_LOCAL keeps its symbols out of the lookup of
        // libraries loaded afterwards.
        m_handle = ::dlopen(CALLPLUG_MODULE, RTLD_NOW | RTLD_LOCAL);
        // Restored before the handle is checked, so a failed load does not leave the process in
        // the temporary folder.
        std::filesystem::current_path(previous);
        if (!m_handle)
            throw std::runtime_error(std::string("dlopen: ") + ::dlerror());
        bind(GetProgramName, "GetProgramName");
        bind(GetBaseCallerCod, "GetBaseCallerCod");
        bind(GetCodeVersion, "GetCodeVersion");
        bind(GetNumOfProcedures, "GetNumOfProcedures");
        bind(GetProcedureName, "GetProcedureName");
        bind(GetProcedureAbbreviation, "GetProcedureAbbreviation");
        bind(GetProcedureDescription, "GetProcedureDescription");
        bind(SetNumSamples, "SetNumSamples");
        bind(SetRawData, "SetRawData");
        bind(SetSignalRange, "SetSignalRange");
        bind(SetApproxiamtePeakWidth, "SetApproxiamtePeakWidth");
        bind(SetSpecSepMatrix, "SetSpecSepMatrix");
        bind(SetMobilShiftCurve, "SetMobilShiftCurve");
        bind(ExecuteProcedure, "ExecuteProcedure");
        bind(PeekProcessedTrace, "PeekProcessedTrace");
        bind(ReportSequence, "ReportSequence");
        bind(ReportSpecSeparatnMatrixUsed, "ReportSpecSeparatnMatrixUsed");
        bind(ReportMobShiftUsed, "ReportMobShiftUsed");
        bind(ReportSignalRangeForRawData, "ReportSignalRangeForRawData");
        bind(CleanUp, "CleanUp");
    }
    ~PluginModule()
    {
        // Must come before dlclose: the pointer leads into the module's code, which may be
        // unmapped afterwards.
        CleanUp();
        ::dlclose(m_handle);
    }
    // A copy would share the handle, and both destructors would then clean up and close it.
    PluginModule(const PluginModule&) = delete;
    PluginModule& operator=(const PluginModule&) = delete;

    GetProgramNameFn GetProgramName = nullptr;
    GetBaseCallerCodFn GetBaseCallerCod = nullptr;
    GetCodeVersionFn GetCodeVersion = nullptr;
    GetNumOfProceduresFn GetNumOfProcedures = nullptr;
    GetProcedureNameFn GetProcedureName = nullptr;
    GetProcedureAbbreviationFn GetProcedureAbbreviation = nullptr;
    GetProcedureDescriptionFn GetProcedureDescription = nullptr;
    SetNumSamplesFn SetNumSamples = nullptr;
    SetRawDataFn SetRawData = nullptr;
    SetSignalRangeFn SetSignalRange = nullptr;
    SetApproxiamtePeakWidthFn SetApproxiamtePeakWidth = nullptr;
    SetSpecSepMatrixFn SetSpecSepMatrix = nullptr;
    SetMobilShiftCurveFn SetMobilShiftCurve = nullptr;
    ExecuteProcedureFn ExecuteProcedure = nullptr;
    PeekProcessedTraceFn PeekProcessedTrace = nullptr;
    ReportSequenceFn ReportSequence = nullptr;
    ReportSpecSeparatnMatrixUsedFn ReportSpecSeparatnMatrixUsed = nullptr;
    ReportMobShiftUsedFn ReportMobShiftUsed = nullptr;
    ReportSignalRangeForRawDataFn ReportSignalRangeForRawData = nullptr;
    CleanUpFn CleanUp = nullptr;

private:
    // Fn is deduced from the member passed in, so the cast takes its signature from the shared
    // types. dlsym checks the name alone; a wrong signature would go unnoticed here.
    template <class Fn>
    void bind(Fn& fn, const char* name)
    {
        fn = reinterpret_cast<Fn>(::dlsym(m_handle, name));
        if (!fn)
            throw std::runtime_error(std::string("missing export ") + name);
    }

    testkit::TempRoot m_elsewhere;
    void* m_handle = nullptr;
};

} // namespace callplug::test
