// Scfserver.h -- the SCF trace-file server: class and interface identifiers, the ISCFFile
// interface, and the server's module entry points.
#pragma once

#include <com/Bstr.h>
#include <com/Dispatch.h>

// {21D183D3-08A5-43D2-B5D8-775ED4B154BD}
inline constexpr CLSID CLSID_SCFFile{
    0x21D183D3, 0x08A5, 0x43D2, {0xB5, 0xD8, 0x77, 0x5E, 0xD4, 0xB1, 0x54, 0xBD}};
// {1E4E4714-07D2-488B-837F-0096DC493C4B}
inline constexpr IID IID_ISCFFile{
    0x1E4E4714, 0x07D2, 0x488B, {0x83, 0x7F, 0x00, 0x96, 0xDC, 0x49, 0x3C, 0x4B}};

/// Builds, writes and reads one SCF trace file (versions 2 and 3). Failures return E_FAIL or
/// E_INVALIDARG with a text in the thread's error information (com::takeErrorText). A dual
/// interface: the properties NumSamples, NumBases and Size have dispatch ids 1 to 3, the methods 4
/// to 15 in the order below.
struct ISCFFile : IDispatch {
    static constexpr const IID& iid() { return IID_ISCFFile; }
    /// Names, dispatch ids and parameters of the members, and the type library ("SCFSERVERLib").
    static const com::TypeRecord& typeRecord();

    /// Sample points per channel.
    virtual HRESULT get_NumSamples(LONG* pVal) = 0;
    /// n >= 1 once Size was set; sizes the four channels (new points 0). Otherwise E_FAIL,
    /// "Unable to set the sample size to %d".
    virtual HRESULT put_NumSamples(LONG n) = 0;
    virtual HRESULT get_NumBases(LONG* pVal) = 0;
    /// 0 < n < 40000 sets the number of bases the file will hold; other values are ignored (S_OK).
    virtual HRESULT put_NumBases(LONG n) = 0;
    /// Sample size in bits, 16 until set.
    virtual HRESULT get_Size(SHORT* pVal) = 0;
    /// 8 or 16; other values are ignored (S_OK).
    virtual HRESULT put_Size(SHORT bits) = 0;
    /// Stores one 8-bit sample point; E_FAIL "Index value is invalid" outside 0..NumSamples-1 or
    /// when Size is not 8.
    virtual HRESULT InsertSample1(char a, char c, char g, char t, LONG index) = 0;
    /// Stores one 16-bit sample point; E_FAIL "Index value is invalid" outside 0..NumSamples-1 or
    /// when Size is not 16.
    virtual HRESULT InsertSample2(SHORT a, SHORT c, SHORT g, SHORT t, LONG index) = 0;
    /// Writes a new file; E_FAIL with a text when it exists already or cannot be written (the old
    /// file is then unchanged), E_INVALIDARG when fewer bases were inserted than NumBases.
    virtual HRESULT SaveAsFile(BSTR name) = 0;
    /// Appends a base record.
    virtual HRESULT InsertBase(LONG peakIndex, char probA, char probC, char probG, char probT, char base) = 0;
    /// Reads a file into the object (replacing samples, bases and comments); E_FAIL with a text
    /// naming the fault when the file cannot be read or is not a sound SCF file (the object is then
    /// unchanged).
    virtual HRESULT LoadFromFile(BSTR name) = 0;
    /// The first base whose peak index is peakIndex; E_INVALIDARG when there is none.
    virtual HRESULT ExtractBase(LONG peakIndex, unsigned char* probA, unsigned char* probC,
                                unsigned char* probG, unsigned char* probT, unsigned char* base) = 0;
    virtual HRESULT ExtractSample1(unsigned char* a, unsigned char* c, unsigned char* g, unsigned char* t,
                                   LONG index) = 0;
    virtual HRESULT ExtractSample2(SHORT* a, SHORT* c, SHORT* g, SHORT* t, LONG index) = 0;
    /// The base at position baseNum (0-based) of the list; E_INVALIDARG outside the list.
    virtual HRESULT GetBase(LONG baseNum, LONG* peakIndex, unsigned char* probA, unsigned char* probC,
                            unsigned char* probG, unsigned char* probT, unsigned char* base) = 0;
    /// Empties the base list (NumBases is unchanged).
    virtual HRESULT CleanBases() = 0;
    /// Writes the file, creating it or replacing an existing one.
    virtual HRESULT SaveEdit(BSTR name) = 0;
    /// Appends the text to the comments, one byte per character; E_INVALIDARG (comments unchanged)
    /// for a character beyond U+00FF.
    virtual HRESULT PutComments(BSTR text) = 0;
};

namespace scfserver {

/// The class factory of SCFFile (E_NOINTERFACE unless riid is IClassFactory or IUnknown,
/// CLASS_E_CLASSNOTAVAILABLE for another class).
HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** ppv);
/// S_OK when no object and no lock is outstanding, else S_FALSE.
HRESULT DllCanUnloadNow();
/// Makes SCFFile creatable through CoCreateInstance in this process (no registry entries): what a
/// program that links the server calls once before creating objects.
HRESULT registerClassObject();
/// Writes the server's registry entries (class, ProgIDs "SCFFile.SCFFile.1" and "SCFFile.SCFFile",
/// interface, type library) and registers the class object; E_FAIL with a text when the registry
/// cannot be written.
HRESULT DllRegisterServer();
/// Removes the registry entries and the class object.
HRESULT DllUnregisterServer();

} // namespace scfserver
