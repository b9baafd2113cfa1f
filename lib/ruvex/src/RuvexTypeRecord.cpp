// RuvexTypeRecord.cpp -- what late-bound clients see of IRuvexFiles: method names, dispatch ids,
// parameters, and the type library it belongs to.
#include <ruvex/Ruvex.h>

const com::TypeRecord& IRuvexFiles::typeRecord()
{
    using com::method;
    using com::out;
    using I = IRuvexFiles;
    // {9D27B4C6-1E85-4F3A-A6C0-5B3E7D912F48}
    // Filled member by member: GCC 12 warns of an uninitialised string in the clean-up path of
    // the same record written as one aggregate.
    static const com::TypeRecord record = [] {
        com::TypeRecord r;
        r.iid = IID_IRuvexFiles;
        r.name = "IRuvexFiles";
        r.description = "IRuvexFiles Interface";
        r.library.guid = {0x9D27B4C6, 0x1E85, 0x4F3A, {0xA6, 0xC0, 0x5B, 0x3E, 0x7D, 0x91, 0x2F, 0x48}};
        r.library.name = "RUVEXLib";
        r.library.description = "RUVEX 1.0 Type Library";
        r.library.major = 1;
        r.library.minor = 0;
        r.members = {
            method<&I::RuvexOpenWriteFile>(1, "RuvexOpenWriteFile", {"strFilename", out("bRet")}),
            method<&I::WriteDummy>(2, "WriteDummy", {"plOffset", "plAmount"}),
            method<&I::ReplaceData>(3, "ReplaceData", {"pTagName", "pTagNumber", "pData"}),
            method<&I::CloseRuvexFile>(4, "CloseRuvexFile", {out("bRet")}),
            method<&I::RuvexDumpFile>(5, "RuvexDumpFile", {"strFile"}),
            method<&I::RuvexOpenReadFile>(6, "RuvexOpenReadFile", {"strFile", out("bRet")}),
            method<&I::GetTagData>(7, "GetTagData", {"pTagName", "pTagNumber", out("pData")}),
            method<&I::OpenFile>(8, "OpenFile", {"strFile", "bReadOnly", out("bRet")}),
            method<&I::WriteData>(9, "WriteData", {"pTagName", "pTagNumber", "pData"}),
            method<&I::CloseWriteFile>(10, "CloseWriteFile", {out("bRet")}),
            method<&I::RuvexOpenReplaceFile>(11, "RuvexOpenReplaceFile", {"strFile", out("bRet")}),
            method<&I::OpenReplFile>(12, "OpenReplFile", {"strFile", "bReadOnly", out("bRet")}),
        };
        return r;
    }();
    return record;
}
