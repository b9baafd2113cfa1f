// SCFFile.h -- the object behind ISCFFile: samples, bases and comments of one SCF file in memory.
#pragma once

#include <scfserver/Scfserver.h>

#include "ScfFormat.h"

#include <com/ClassRegistry.h>

#include <string_view>

namespace scfserver {

// The constructor passes this object's address to the com::Object base.
com::ModuleCount& module();

// All eight channel vectors hold m_numSamples elements, and the index checks rely on that. The
// usual order for a new file is Size, NumSamples and the sample points, NumBases and the bases in
// any order among themselves, then a save.
class SCFFile final : public com::Object<com::DualInterface<ISCFFile>, ISupportErrorInfo> {
public:
    /// Takes the SCF version from the server's setting ("3.00" without one).
    SCFFile();

    HRESULT get_NumSamples(LONG* pVal) override;
    HRESULT put_NumSamples(LONG n) override;
    HRESULT get_NumBases(LONG* pVal) override;
    HRESULT put_NumBases(LONG n) override;
    HRESULT get_Size(SHORT* pVal) override;
    HRESULT put_Size(SHORT bits) override;
    HRESULT InsertSample1(char a, char c, char g, char t, LONG index) override;
    HRESULT InsertSample2(SHORT a, SHORT c, SHORT g, SHORT t, LONG index) override;
    HRESULT SaveAsFile(BSTR name) override;
    HRESULT InsertBase(LONG peakIndex, char probA, char probC, char probG, char probT, char base) override;
    HRESULT LoadFromFile(BSTR name) override;
    HRESULT ExtractBase(LONG peakIndex, unsigned char* probA, unsigned char* probC, unsigned char* probG,
                        unsigned char* probT, unsigned char* base) override;
    HRESULT ExtractSample1(unsigned char* a, unsigned char* c, unsigned char* g, unsigned char* t,
                           LONG index) override;
    HRESULT ExtractSample2(SHORT* a, SHORT* c, SHORT* g, SHORT* t, LONG index) override;
    HRESULT GetBase(LONG baseNum, LONG* peakIndex, unsigned char* probA, unsigned char* probC,
                    unsigned char* probG, unsigned char* probT, unsigned char* base) override;
    HRESULT CleanBases() override;
    HRESULT SaveEdit(BSTR name) override;
    HRESULT PutComments(BSTR text) override;
    HRESULT InterfaceSupportsErrorInfo(REFIID riid) override;

    /// Applies a version setting value: its first four characters become the header's version
    /// field, its integer part the version number.
    void applyVersionSetting(std::string_view value);

private:
    HRESULT error(HRESULT hr, const std::string& text);
    // With mustBeNew false, an existing regular file is read first and the new bytes are laid over
    // it.
    HRESULT save(BSTR name, bool mustBeNew);
    HRESULT load(BSTR name);
    HRESULT insertBase(LONG peakIndex, char probA, char probC, char probG, char probT, char base);
    static void copyBase(const ScfBase& b, unsigned char* probA, unsigned char* probC, unsigned char* probG,
                         unsigned char* probT, unsigned char* base);

    // Four raw characters without a terminator, so they must not be handed on as a C string.
    std::array<char, 4> m_version{'3', '.', '0', '0'};
    // Reads 16 even before Size is set; only m_headerSampleBytes tells the two states apart.
    int m_bits = 16;
    std::uint32_t m_headerSampleBytes = 0; // 0 until Size is set
    std::uint32_t m_numSamples = 0;
    // The declared count, kept apart from m_bases.size(); a save needs at least this many records.
    std::uint32_t m_numBases = 0;
    // Indexed by channel in the order A, C, G, T. m_bits decides whether this set or the 16-bit
    // one is read and written.
    std::array<std::vector<std::uint8_t>, 4> m_samples8;
    std::array<std::vector<std::int16_t>, 4> m_samples16;
    // Kept in insertion order or file order, never sorted by peak.
    std::vector<ScfBase> m_bases;
    std::string m_comments;
    // The clips and the code set have no setter: they come from a loaded file and go back out on a
    // save, and are 0 in a new trace.
    std::uint32_t m_leftClip = 0;
    std::uint32_t m_rightClip = 0;
    std::uint32_t m_codeSet = 0;
};

} // namespace scfserver
