// Ruvex.h -- the ABIF trace-file server: class and interface identifiers, the IRuvexFiles
// interface, and the server's module entry points.
#pragma once

#include <com/Bstr.h>
#include <com/Dispatch.h>
#include <com/Variant.h>

// {361E0935-8D85-4CB8-B1EE-0F2C54220C54}
inline constexpr CLSID CLSID_RuvexFiles{
    0x361E0935, 0x8D85, 0x4CB8, {0xB1, 0xEE, 0x0F, 0x2C, 0x54, 0x22, 0x0C, 0x54}};
// {CAB56F45-2145-4542-A400-CB22CFA48108}
inline constexpr IID IID_IRuvexFiles{
    0xCAB56F45, 0x2145, 0x4542, {0xA4, 0x00, 0xCB, 0x22, 0xCF, 0xA4, 0x81, 0x08}};

/// Writes a new ABIF file tag by tag, reads tags of an existing one, replaces tag data in place and
/// dumps header and directory as text. Result flags (bRet) become 1 on success and 0 on failure;
/// failures also leave a text in the thread's error information (com::takeErrorText). A dual
/// interface: each method is also reachable through IDispatch, with dispatch ids 1 to 12 in the
/// order below.
struct IRuvexFiles : IDispatch {
    static constexpr const IID& iid() { return IID_IRuvexFiles; }
    /// Names, dispatch ids and parameters of the methods, and the type library ("RUVEXLib").
    static const com::TypeRecord& typeRecord();

    /// Starts a new file: header and template directory, data from byte 2368. The file appears
    /// under its name, whole, at CloseWriteFile; an existing file stays until then. An empty name
    /// prints "An Output Filename is Needed." on standard output. *bRet 0 when the name is empty
    /// or the folder does not take a new file.
    virtual HRESULT RuvexOpenWriteFile(BSTR* strFilename, LONG* bRet) = 0;
    /// Writes *plAmount zero bytes at *plOffset of the file being written (E_INVALIDARG for
    /// negative or too large values, E_FAIL when no file is being written).
    virtual HRESULT WriteDummy(LONG* plOffset, LONG* plAmount) = 0;
    /// Replaces a tag's data in a file opened by RuvexOpenReplaceFile, encoded by the tag's
    /// element type, and rewrites the file. E_INVALIDARG when the file has no such tag or the data
    /// does not fit its type, E_FAIL when the file cannot be written.
    virtual HRESULT ReplaceData(BSTR* pTagName, SHORT* pTagNumber, VARIANT* pData) = 0;
    /// Forgets the open file and the tags written without writing anything.
    virtual HRESULT CloseRuvexFile(LONG* bRet) = 0;
    /// Writes the text dump "<file>.txt" of a file's header and directory. E_FAIL with a text when
    /// the file cannot be read or is not ABIF, or the dump cannot be written.
    virtual HRESULT RuvexDumpFile(BSTR* strFile) = 0;
    /// Opens an existing file for GetTagData. *bRet 0 when it cannot be read or is not sound ABIF.
    virtual HRESULT RuvexOpenReadFile(BSTR* strFile, LONG* bRet) = 0;
    /// A tag's data: a VT_ARRAY of VARIANT elements (VT_I2 shorts, VT_UI1 bytes and characters,
    /// dates as two VT_I2 [month + 256 x day, year], times as four VT_UI1 [hundredths, seconds,
    /// minutes, hours], VT_I4 longs and words, VT_R4 floats, VT_R8 doubles), or a plain VT_I2 for a
    /// single short. E_INVALIDARG when the tag is missing, E_FAIL when no file is open or the tag's
    /// data lies outside the file.
    virtual HRESULT GetTagData(BSTR* pTagName, SHORT* pTagNumber, VARIANT* pData) = 0;
    /// As RuvexOpenWriteFile after forgetting the tags written; bReadOnly is not used.
    virtual HRESULT OpenFile(BSTR* strFile, LONG bReadOnly, LONG* bRet) = 0;
    /// Writes a tag of the directory template (first four characters of the name, and the number):
    /// a VT_BSTR text, a VT_I2 (or other number) value, or a VT_ARRAY of VARIANT elements, encoded by
    /// the tag's element type (dates from [month + 256 x day, year], times from [hundredths,
    /// seconds, minutes, hours]). A tag the template lacks, or an empty VARIANT, writes nothing
    /// (S_OK); writing a tag again replaces its entry. E_INVALIDARG when the data does not fit the
    /// tag's type, E_FAIL when no file is being written.
    virtual HRESULT WriteData(BSTR* pTagName, SHORT* pTagNumber, VARIANT* pData) = 0;
    /// Writes the final header and the sorted directory of the tags written, and puts the file in
    /// place. *bRet 0 and E_FAIL when the file cannot be written.
    virtual HRESULT CloseWriteFile(LONG* bRet) = 0;
    /// Opens an existing file for ReplaceData. *bRet 0 when it cannot be read or is not sound ABIF.
    virtual HRESULT RuvexOpenReplaceFile(BSTR* strFile, LONG* bRet) = 0;
    /// Does nothing.
    virtual HRESULT OpenReplFile(BSTR* strFile, LONG bReadOnly, LONG* bRet) = 0;
};

namespace ruvex {

/// The class factory of RuvexFiles (CLASS_E_CLASSNOTAVAILABLE for another class).
HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** ppv);
/// S_OK when no object and no lock is outstanding, else S_FALSE.
HRESULT DllCanUnloadNow();
/// Makes RuvexFiles creatable through CoCreateInstance in this process (no registry entries): what
/// a program that links the server calls once before creating objects.
HRESULT registerClassObject();
/// Writes the server's registry entries (class, ProgIDs "RUVEX.RuvexFiles.1" and
/// "RUVEX.RuvexFiles", interface, type library) and registers the class object; E_FAIL with a text
/// when the registry cannot be written.
HRESULT DllRegisterServer();
/// Removes the registry entries and the class object.
HRESULT DllUnregisterServer();

} // namespace ruvex
