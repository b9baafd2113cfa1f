// ScfTypeRecord.cpp -- what late-bound clients see of ISCFFile: property and method names, dispatch
// ids, parameters, and the type library it belongs to.
#include <scfserver/Scfserver.h>

// Builds the table through which clients reach ISCFFile by name: each entry ties a member function
// to a dispatch id, a public name and its parameter names. The lambda fills the record once, on
// the first call, and later calls return a reference to that same constant object. Module
// registration takes the type library's identity from here too.
const com::TypeRecord& ISCFFile::typeRecord()
{
    using com::method;
    using com::out;
    using com::propertyGet;
    using com::propertyPut;
    using I = ISCFFile;
    // {6A0C5E1B-3F2D-4C8A-9B71-2E4D8F0A1C35}
    // Filled member by member: GCC 12 warns of an uninitialised string in the clean-up path of
    // the same record written as one aggregate.
    static const com::TypeRecord record = [] {
        com::TypeRecord r;
        r.iid = IID_ISCFFile;
        r.name = "ISCFFile";
        r.description = "ISCFFile Interface";
        // This id names the TypeLib registry key, so changing it would move the registration to
        // another key.
        r.library.guid = {0x6A0C5E1B, 0x3F2D, 0x4C8A, {0x9B, 0x71, 0x2E, 0x4D, 0x8F, 0x0A, 0x1C, 0x35}};
        r.library.name = "SCFSERVERLib";
        r.library.description = "Scfserver 1.0 Type Library";
        // Major and minor together form the version subkey, "1.0", under the library's key.
        r.library.major = 1;
        r.library.minor = 0;
        // The getter and the setter of a property share one id, as with 1 for NumSamples, and the
        // kind of call tells them apart. Parameter names stand in the order of the arguments,
        // which differs between members: the sample methods take the index last, GetBase takes its
        // number first. out() marks those that hand a value back.
        r.members = {
            propertyGet<&I::get_NumSamples>(1, "NumSamples"),
            propertyPut<&I::put_NumSamples>(1, "NumSamples", "newVal"),
            propertyGet<&I::get_NumBases>(2, "NumBases"),
            propertyPut<&I::put_NumBases>(2, "NumBases", "newVal"),
            propertyGet<&I::get_Size>(3, "Size"),
            propertyPut<&I::put_Size>(3, "Size", "newVal"),
            method<&I::InsertSample1>(4, "InsertSample1",
                                      {"sample_A", "sample_C", "sample_G", "sample_T", "index"}),
            method<&I::InsertSample2>(5, "InsertSample2",
                                      {"sample_A", "sample_C", "sample_G", "sample_T", "index"}),
            method<&I::SaveAsFile>(6, "SaveAsFile", {"strName"}),
            method<&I::InsertBase>(7, "InsertBase",
                                   {"iPeakIndex", "prob_A", "prob_C", "prob_G", "prob_T", "cBase"}),
            method<&I::LoadFromFile>(8, "LoadFromFile", {"strName"}),
            method<&I::ExtractBase>(9, "ExtractBase",
                                    {"iPeakIndex", out("pProb_A"), out("pProb_C"), out("pProb_G"),
                                     out("pProb_T"), out("pcBase")}),
            method<&I::ExtractSample1>(
                10, "ExtractSample1",
                {out("pSample_A"), out("pSample_C"), out("pSample_G"), out("pSample_T"), "index"}),
            method<&I::ExtractSample2>(
                11, "ExtractSample2",
                {out("pSample_A"), out("pSample_C"), out("pSample_G"), out("pSample_T"), "index"}),
            method<&I::GetBase>(12, "GetBase",
                                {"iBaseNum", out("iPeakIndex"), out("pProb_A"), out("pProb_C"),
                                 out("pProb_G"), out("pProb_T"), out("pcBase")}),
            method<&I::CleanBases>(13, "CleanBases", {}),
            method<&I::SaveEdit>(14, "SaveEdit", {"strName"}),
            method<&I::PutComments>(15, "PutComments", {"strData"}),
        };
        return r;
    }();
    return record;
}
