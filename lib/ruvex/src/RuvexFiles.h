// RuvexFiles.h -- the object behind IRuvexFiles: one ABIF file being written, read or replaced.
#pragma once

#include <ruvex/Ruvex.h>

#include "AbifFormat.h"

#include <com/ClassRegistry.h>

#include <filesystem>

namespace ruvex {

com::ModuleCount& module();

class RuvexFiles final : public com::Object<com::DualInterface<IRuvexFiles>, ISupportErrorInfo> {
public:
    RuvexFiles();

    HRESULT RuvexOpenWriteFile(BSTR* strFilename, LONG* bRet) override;
    HRESULT WriteDummy(LONG* plOffset, LONG* plAmount) override;
    HRESULT ReplaceData(BSTR* pTagName, SHORT* pTagNumber, VARIANT* pData) override;
    HRESULT CloseRuvexFile(LONG* bRet) override;
    HRESULT RuvexDumpFile(BSTR* strFile) override;
    HRESULT RuvexOpenReadFile(BSTR* strFile, LONG* bRet) override;
    HRESULT GetTagData(BSTR* pTagName, SHORT* pTagNumber, VARIANT* pData) override;
    HRESULT OpenFile(BSTR* strFile, LONG bReadOnly, LONG* bRet) override;
    HRESULT WriteData(BSTR* pTagName, SHORT* pTagNumber, VARIANT* pData) override;
    HRESULT CloseWriteFile(LONG* bRet) override;
    HRESULT RuvexOpenReplaceFile(BSTR* strFile, LONG* bRet) override;
    HRESULT OpenReplFile(BSTR* strFile, LONG bReadOnly, LONG* bRet) override;
    HRESULT InterfaceSupportsErrorInfo(REFIID riid) override;

private:
    enum class Mode { None, Write, Read, Replace };

    HRESULT error(HRESULT hr, const std::string& text);
    HRESULT openExisting(BSTR* strFile, LONG* bRet, Mode mode);
    HRESULT openExistingBody(BSTR* strFile, LONG* bRet, Mode mode);
    /// Encodes data for entry: S_OK with *count < 0 when the VARIANT is empty (nothing to write),
    /// an error when it cannot be encoded or would grow the file past what ABIF can hold.
    HRESULT encodeForFile(const AbifEntry& entry, const VARIANT& data, std::vector<std::uint8_t>* bytes,
                          std::int32_t* count);
    // The bodies of the interface methods; the methods run them guarded against exceptions.
    HRESULT openWrite(BSTR* strFilename, LONG* bRet);
    HRESULT writeDummy(LONG* plOffset, LONG* plAmount);
    HRESULT writeData(BSTR* pTagName, SHORT* pTagNumber, VARIANT* pData);
    HRESULT closeWrite(LONG* bRet);
    HRESULT closeFile(LONG* bRet);
    HRESULT getTagData(BSTR* pTagName, SHORT* pTagNumber, VARIANT* pData);
    HRESULT replaceData(BSTR* pTagName, SHORT* pTagNumber, VARIANT* pData);
    HRESULT dumpFile(BSTR* strFile);
    void reset();

    Mode m_mode = Mode::None;
    std::filesystem::path m_path;
    std::vector<std::uint8_t> m_bytes; // the whole file as it will be (writing) or is (reading)
    std::size_t m_endOfData = 0;
    bool m_createdAtOpen = false; // writing: the file did not exist before the open made it
    std::vector<AbifEntry> m_written; // writing: the tags written, in the order written
    AbifDirectory m_directory; // reading and replacing: the file's directory
};

} // namespace ruvex
