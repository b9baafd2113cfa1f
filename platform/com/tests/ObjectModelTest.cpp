// ObjectModelTest.cpp -- creation by class identifier, reference counting, interface queries and
// per-thread error information.
#include <com/ClassRegistry.h>
#include <com/ErrorInfo.h>

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

namespace {

constexpr GUID kClsid{0x11111111, 0x2222, 0x3333, {1, 2, 3, 4, 5, 6, 7, 8}};
constexpr IID kIidCounter{0xAAAAAAAA, 0xBBBB, 0xCCCC, {8, 7, 6, 5, 4, 3, 2, 1}};

struct ICounter : IUnknown {
    static constexpr const IID& iid() { return kIidCounter; }
    virtual HRESULT Next(LONG* value) = 0;
};

// Counts the live Counter objects, which lets the tests use canUnload() as a leak check. The
// registered factory does not hold it: canUnload() is expected to be true while the class is still
// registered.
com::ModuleCount g_module;

// Gives out 1, 2, 3 and so on from Next, and offers a second interface so that queries between the
// two can be tested.
class Counter final : public com::Object<ICounter, ISupportErrorInfo> {
public:
    Counter() : Object(&g_module) { }
    HRESULT Next(LONG* value) override
    {
        // A refused call returns before the increment, so it uses up no number.
        if (!value)
            return com::reportError(kClsid, kIidCounter, E_POINTER, "no place for the value");
        *value = ++m_value;
        return S_OK;
    }
    HRESULT InterfaceSupportsErrorInfo(REFIID riid) override { return riid == kIidCounter ? S_OK : S_FALSE; }

private:
    LONG m_value = 0;
};

// Registers the Counter factory before each test and revokes it afterwards, so tests share neither
// a factory nor a registration.
class ObjectModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto* factory = new com::DefaultFactory<Counter>(&g_module);
        // Holds the factory during registration. The Release below drops only this reference, and
        // the registration's own keeps the factory alive until TearDown.
        factory->AddRef();
        ASSERT_EQ(com::registerClassObject(kClsid, factory), S_OK);
        factory->Release();
    }
    void TearDown() override { com::revokeClassObject(kClsid); }
};

TEST_F(ObjectModelTest, CreatesByClassIdAndCountsReferences)
{
    ICounter* counter = nullptr;
    ASSERT_EQ(CoCreateInstance(kClsid, nullptr, CLSCTX_ALL, kIidCounter, reinterpret_cast<void**>(&counter)),
              S_OK);
    ASSERT_NE(counter, nullptr);
    EXPECT_FALSE(g_module.canUnload());
    // An in-process object is already running, so there is nothing to start.
    EXPECT_EQ(OleRun(counter), S_OK);

    LONG v = 0;
    EXPECT_EQ(counter->Next(&v), S_OK);
    EXPECT_EQ(v, 1);

    ISupportErrorInfo* support = nullptr;
    ASSERT_EQ(counter->QueryInterface(IID_ISupportErrorInfo, reinterpret_cast<void**>(&support)), S_OK);
    EXPECT_EQ(support->InterfaceSupportsErrorInfo(kIidCounter), S_OK);
    EXPECT_EQ(support->InterfaceSupportsErrorInfo(IID_IUnknown), S_FALSE);

    // Both interfaces are one object: the same IUnknown.
    IUnknown* a = nullptr;
    // Identity in COM is decided by comparing IUnknown pointers; pointers to other interfaces of
    // one object may differ.
    IUnknown* b = nullptr;
    counter->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&a));
    support->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&b));
    EXPECT_EQ(a, b);
    a->Release();
    b->Release();
    support->Release();

    // Starts non-null to show that a failed query clears the pointer.
    void* none = reinterpret_cast<void*>(1);
    EXPECT_EQ(counter->QueryInterface(IID_IClassFactory, &none), E_NOINTERFACE);
    EXPECT_EQ(none, nullptr);

    // Zero proves that each query above added exactly one reference and that each was given back.
    EXPECT_EQ(counter->Release(), 0u);
    EXPECT_TRUE(g_module.canUnload());
}

TEST_F(ObjectModelTest, CreationFailures)
{
    void* p = reinterpret_cast<void*>(1);
    constexpr GUID unknown{0x99, 0, 0, {}};
    EXPECT_EQ(CoCreateInstance(unknown, nullptr, CLSCTX_ALL, IID_IUnknown, &p), REGDB_E_CLASSNOTREG);
    EXPECT_EQ(p, nullptr);
    // The class is registered only in this process, so asking for a local server alone must not
    // fall back to its factory.
    EXPECT_EQ(CoCreateInstance(kClsid, nullptr, CLSCTX_LOCAL_SERVER, IID_IUnknown, &p), REGDB_E_CLASSNOTREG);
    EXPECT_EQ(CoCreateInstance(kClsid, nullptr, CLSCTX_ALL, IID_IErrorInfo, &p), E_NOINTERFACE);
    // The object made for a refused interface is gone again.
    EXPECT_TRUE(g_module.canUnload());
    // Any non-null pointer will do as the outer object: the request is refused before it is used,
    // and nothing may be called through it.
    IUnknown* outer = reinterpret_cast<IUnknown*>(&p);
    EXPECT_EQ(CoCreateInstance(kClsid, outer, CLSCTX_ALL, IID_IUnknown, &p), CLASS_E_NOAGGREGATION);
    EXPECT_EQ(CoCreateInstance(kClsid, nullptr, CLSCTX_ALL, IID_IUnknown, nullptr), E_POINTER);
}

TEST_F(ObjectModelTest, ErrorInformationBelongsToTheThread)
{
    ICounter* counter = nullptr;
    ASSERT_EQ(CoCreateInstance(kClsid, nullptr, CLSCTX_INPROC_SERVER, kIidCounter,
                               reinterpret_cast<void**>(&counter)),
              S_OK);
    EXPECT_EQ(counter->Next(nullptr), E_POINTER);

    std::string otherThread = "unset";
    // The other thread must find no text, although the failure above is still waiting on this one.
    // Joining first makes otherThread ready to read.
    std::thread([&] { otherThread = com::takeErrorText(); }).join();
    EXPECT_EQ(otherThread, "");

    IErrorInfo* info = nullptr;
    ASSERT_EQ(GetErrorInfo(0, &info), S_OK);
    GUID iid;
    info->GetGUID(&iid);
    EXPECT_EQ(iid, kIidCounter);
    com::Bstr source, text;
    info->GetSource(source.out());
    info->GetDescription(text.out());
    // The source is the class identifier given to reportError, as text: the bytes 1 to 8 of Data4
    // print as two digits each, split after the second.
    EXPECT_EQ(source.str(), "{11111111-2222-3333-0102-030405060708}");
    EXPECT_EQ(text.str(), "no place for the value");
    info->Release();
    // Taken once: the slot is empty now.
    EXPECT_EQ(GetErrorInfo(0, &info), S_FALSE);
    EXPECT_EQ(com::takeErrorText(), "");
    counter->Release();
}

TEST(GuidTest, TextRoundTrip)
{
    GUID g;
    ASSERT_TRUE(com::parseGuid("{21d183d3-08a5-43d2-b5d8-775ed4b154bd}", &g));
    // Parsing accepts lower case, while the text produced is in upper case.
    EXPECT_EQ(com::guidText(g), "{21D183D3-08A5-43D2-B5D8-775ED4B154BD}");
    EXPECT_EQ(g.Data1, 0x21D183D3u);
    // The last two digits of the text, bd, are the last byte of Data4.
    EXPECT_EQ(g.Data4[7], 0xBD);
    // One digit short is refused, and so is a full-length text with an x in place of a digit.
    EXPECT_FALSE(com::parseGuid("{21d183d3-08a5-43d2-b5d8-775ed4b154b}", &g));
    EXPECT_FALSE(com::parseGuid("{21d183d3-08a5-43d2-b5d8-775ed4b154bx}", &g));
}

} // namespace

namespace {

// guarded() hands a returned code through unchanged, even S_FALSE, and turns exceptions into a
// code plus error text. Memory exhaustion has its own code and a fixed text; a runtime_error gives
// E_FAIL with its what(). Each text is taken before the next case, so none can pass on an earlier
// one's.
TEST(GuardedTest, ExceptionsBecomeFailureCodes)
{
    EXPECT_EQ(com::guarded(kClsid, kIidCounter, [] { return S_FALSE; }), S_FALSE);
    EXPECT_EQ(com::guarded(kClsid, kIidCounter, []() -> HRESULT { throw std::bad_alloc(); }), E_OUTOFMEMORY);
    EXPECT_EQ(com::takeErrorText(), "Not enough memory");
    EXPECT_EQ(com::guarded(kClsid, kIidCounter, []() -> HRESULT { throw std::runtime_error("disk gone"); }),
              E_FAIL);
    EXPECT_EQ(com::takeErrorText(), "disk gone");
}

} // namespace
