// ScfTestSupport.h -- creating the server object and reading back header fields in the tests.
#pragma once

#include <scfserver/Scfserver.h>

#include <com/ClassRegistry.h>
#include <com/ErrorInfo.h>
#include <os/ByteOrder.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace scftest {

/// Holds one SCFFile object created by class identifier, as the batch caller creates it.
class ScfObject {
public:
    ScfObject()
    {
        scfserver::registerClassObject();
        IUnknown* unknown = nullptr;
        EXPECT_EQ(CoCreateInstance(CLSID_SCFFile, nullptr, CLSCTX_ALL, IID_IUnknown,
                                   reinterpret_cast<void**>(&unknown)),
                  S_OK);
        EXPECT_EQ(OleRun(unknown), S_OK);
        EXPECT_EQ(unknown->QueryInterface(IID_ISCFFile, reinterpret_cast<void**>(&m_file)), S_OK);
        unknown->Release();
    }
    ~ScfObject()
    {
        if (m_file)
            m_file->Release();
    }
    ScfObject(const ScfObject&) = delete;
    ScfObject& operator=(const ScfObject&) = delete;
    ISCFFile* operator->() const { return m_file; }
    ISCFFile* get() const { return m_file; }

private:
    ISCFFile* m_file = nullptr;
};

inline std::uint32_t be32(const std::string& bytes, std::size_t at)
{
    return os::loadBE32(os::bytesOf(bytes), at);
}

} // namespace scftest
