// ScfServerTest.cpp -- properties, sample and base access, error texts, saving and loading through
// ISCFFile.
#include "ScfTestSupport.h"
#include "SCFFile.h"
#include "ScfSetting.h"

#include <testkit/TempRoot.h>

#include <com/Bstr.h>
#include <os/Registry.h>

namespace {

using scftest::be32;
using scftest::ScfObject;

class ScfServerTest : public ::testing::Test {
protected:
    testkit::TempRoot root;
    std::string path(const char* name) { return (root / name).string(); }
    std::string file(const char* name) { return testkit::readFile(root / name); }
};

TEST_F(ScfServerTest, SampleCountNeedsTheSizeFirst)
{
    ScfObject scf;
    SHORT bits = 0;
    scf->get_Size(&bits);
    EXPECT_EQ(bits, 16);
    EXPECT_EQ(scf->put_NumSamples(5), E_FAIL);
    EXPECT_EQ(com::takeErrorText(), "Unable to set the sample size to 5");

    scf->put_Size(8);
    for (LONG bad : {0, -3}) {
        EXPECT_EQ(scf->put_NumSamples(bad), E_FAIL);
        EXPECT_EQ(com::takeErrorText(), "Unable to set the sample size to " + std::to_string(bad));
    }
    EXPECT_EQ(scf->put_NumSamples(1073741823), E_FAIL);
    EXPECT_EQ(scf->put_NumSamples(100), S_OK);
    LONG n = 0;
    scf->get_NumSamples(&n);
    EXPECT_EQ(n, 100);
}

TEST_F(ScfServerTest, HeaderOffsetsFollowTheCounts)
{
    ScfObject scf;
    scf->put_Size(8);
    scf->put_NumSamples(100);
    ASSERT_EQ(scf->SaveAsFile(com::Bstr(path("a.scf")).get()), S_OK);
    std::string a = file("a.scf");
    EXPECT_EQ(a.substr(0, 4), ".scf");
    EXPECT_EQ(be32(a, 4), 100u); // samples
    EXPECT_EQ(be32(a, 8), 940u); // samples_offset
    EXPECT_EQ(be32(a, 24), 1340u); // bases_offset
    EXPECT_EQ(be32(a, 32), 1340u); // comments_offset
    EXPECT_EQ(be32(a, 40), 1u); // sample_size
    EXPECT_EQ(a.substr(36, 4), "3.00");
    EXPECT_EQ(a.size(), 1340u);

    // 16-bit samples take 8 bytes a point; each base 12 bytes; private_offset = comments_offset.
    ScfObject wide;
    wide->put_Size(16);
    wide->put_NumSamples(10);
    wide->put_NumBases(2);
    wide->InsertBase(3, 0, 0, 0, 0, 'A');
    wide->InsertBase(7, 0, 0, 0, 0, 'C');
    wide->PutComments(com::Bstr("NAME=x\n").get());
    ASSERT_EQ(wide->SaveAsFile(com::Bstr(path("b.scf")).get()), S_OK);
    std::string b = file("b.scf");
    EXPECT_EQ(be32(b, 24), 1020u);
    EXPECT_EQ(be32(b, 28), 7u);
    EXPECT_EQ(be32(b, 32), 1044u);
    EXPECT_EQ(be32(b, 52), 1044u);
    EXPECT_EQ(be32(b, 40), 2u);
    EXPECT_EQ(b.size(), 1051u);
    EXPECT_EQ(b.substr(1044), "NAME=x\n");
    // The other header fields, the spare bytes and the gap up to the samples are 0.
    EXPECT_EQ(be32(b, 12), 2u); // bases
    for (std::size_t at : {16u, 20u, 44u, 48u}) // clips, code_set, private_size
        EXPECT_EQ(be32(b, at), 0u) << at;
    EXPECT_EQ(b.substr(56, 940 - 56), std::string(940 - 56, '\0'));
    // Version 3 bases: the peak indexes, then one array per field (A, C, G, T, base, 3 spares).
    EXPECT_EQ(be32(b, 1020), 3u);
    EXPECT_EQ(be32(b, 1024), 7u);
    EXPECT_EQ(b.substr(1028, 16), std::string(8, '\0') + "AC" + std::string(6, '\0'));

    // Saved before Size was ever set: sample_size 0.
    ScfObject unsized;
    ASSERT_EQ(unsized->SaveAsFile(com::Bstr(path("c.scf")).get()), S_OK);
    std::string c = file("c.scf");
    EXPECT_EQ(be32(c, 40), 0u);
    EXPECT_EQ(be32(c, 24), 940u);
    EXPECT_EQ(c.size(), 940u);
}

TEST_F(ScfServerTest, OutOfRangePropertyValuesAreIgnored)
{
    ScfObject scf;
    LONG n = -1;
    for (LONG ignored : {0, 40000, -5}) {
        EXPECT_EQ(scf->put_NumBases(ignored), S_OK);
        scf->get_NumBases(&n);
        EXPECT_EQ(n, 0);
    }
    EXPECT_EQ(scf->put_NumBases(39999), S_OK);
    scf->get_NumBases(&n);
    EXPECT_EQ(n, 39999);

    SHORT bits = 0;
    EXPECT_EQ(scf->put_Size(12), S_OK);
    scf->get_Size(&bits);
    EXPECT_EQ(bits, 16);
    scf->put_Size(8);
    scf->get_Size(&bits);
    EXPECT_EQ(bits, 8);
}

TEST_F(ScfServerTest, SampleIndexAndWidthAreChecked)
{
    ScfObject scf;
    scf->put_Size(16);
    scf->put_NumSamples(4);
    EXPECT_EQ(scf->InsertSample2(1, 2, 3, -4, 3), S_OK);
    SHORT a, c, g, t;
    EXPECT_EQ(scf->ExtractSample2(&a, &c, &g, &t, 3), S_OK);
    EXPECT_EQ(t, -4);
    unsigned char ua, uc, ug, ut;
    struct Call {
        const char* what;
        HRESULT hr;
    };
    const Call calls[] = {
        {"insert at -1", scf->InsertSample2(1, 1, 1, 1, -1)},
        {"insert at count", scf->InsertSample2(1, 1, 1, 1, 4)},
        {"extract at count", scf->ExtractSample2(&a, &c, &g, &t, 4)},
        {"8-bit insert into 16-bit", scf->InsertSample1(1, 1, 1, 1, 0)},
        {"8-bit extract from 16-bit", scf->ExtractSample1(&ua, &uc, &ug, &ut, 0)},
    };
    for (const Call& call : calls) {
        SCOPED_TRACE(call.what);
        EXPECT_EQ(call.hr, E_FAIL);
    }
    EXPECT_EQ(com::takeErrorText(), "Index value is invalid");
}

TEST_F(ScfServerTest, BaseLookupsStayInsideTheList)
{
    ScfObject scf;
    scf->InsertBase(10, 1, 2, 3, 4, 'G');
    scf->InsertBase(20, 5, 6, 7, 8, 'T');
    LONG peak = 0;
    unsigned char pa, pc, pg, pt, base;
    ASSERT_EQ(scf->GetBase(1, &peak, &pa, &pc, &pg, &pt, &base), S_OK);
    EXPECT_EQ(peak, 20);
    EXPECT_EQ(base, 'T');
    EXPECT_EQ(pt, 8);
    ASSERT_EQ(scf->ExtractBase(10, &pa, &pc, &pg, &pt, &base), S_OK);
    EXPECT_EQ(base, 'G');
    EXPECT_EQ(pc, 2);

    EXPECT_EQ(scf->GetBase(2, &peak, &pa, &pc, &pg, &pt, &base), E_INVALIDARG);
    EXPECT_EQ(scf->GetBase(-1, &peak, &pa, &pc, &pg, &pt, &base), E_INVALIDARG);
    EXPECT_EQ(scf->ExtractBase(11, &pa, &pc, &pg, &pt, &base), E_INVALIDARG);
    EXPECT_EQ(com::takeErrorText(), "No base has the peak index 11");

    // More bases declared than inserted: the file is refused instead of reading past the list.
    scf->put_NumBases(3);
    EXPECT_EQ(scf->SaveAsFile(com::Bstr(path("short.scf")).get()), E_INVALIDARG);
    EXPECT_FALSE(std::filesystem::exists(root / "short.scf"));
    scf->CleanBases();
    EXPECT_EQ(scf->GetBase(0, &peak, &pa, &pc, &pg, &pt, &base), E_INVALIDARG);
    LONG n = 0;
    scf->get_NumBases(&n);
    EXPECT_EQ(n, 3);
}

TEST_F(ScfServerTest, CommentsAccumulate)
{
    ScfObject scf;
    scf->PutComments(com::Bstr("DYEP=BigDye\n").get());
    scf->PutComments(com::Bstr("NAME=A01\n").get());
    ASSERT_EQ(scf->SaveAsFile(com::Bstr(path("c.scf")).get()), S_OK);
    std::string c = file("c.scf");
    EXPECT_EQ(be32(c, 28), 21u);
    EXPECT_EQ(c.substr(be32(c, 32)), "DYEP=BigDye\nNAME=A01\n");
}

TEST_F(ScfServerTest, SampleLayoutByVersion)
{
    struct Case {
        const char* setting;
        std::string expected; // bytes from 940
    };
    const Case cases[] = {
        // Version 2: per point A, C, G, T.
        {"2.00", std::string("\x0A\x01\x02\x03\x14\x01\x02\x03\x1E\x01\x02\x03", 12)},
        // Version 3: channel after channel, second differences (10, 20, 30 become 10, 0, 0).
        {"3.00", std::string("\x0A\x00\x00\x01\xFF\x00\x02\xFE\x00\x03\xFD\x00", 12)},
    };
    int k = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        auto* object = new scfserver::SCFFile();
        object->AddRef();
        object->applyVersionSetting(c.setting);
        object->put_Size(8);
        object->put_NumSamples(3);
        object->InsertSample1(10, 1, 2, 3, 0);
        object->InsertSample1(20, 1, 2, 3, 1);
        object->InsertSample1(30, 1, 2, 3, 2);
        std::string name = std::string("v").append(std::to_string(k++)).append(".scf");
        ASSERT_EQ(object->SaveAsFile(com::Bstr(path(name.c_str())).get()), S_OK);
        object->Release();
        std::string bytes = file(name.c_str());
        EXPECT_EQ(bytes.substr(36, 4), c.setting);
        EXPECT_EQ(bytes.substr(940), c.expected);
    }
}

TEST_F(ScfServerTest, SaveAsFileNeverOverwrites)
{
    testkit::writeFile(root / "old.scf", "precious");
    ScfObject scf;
    EXPECT_EQ(scf->SaveAsFile(com::Bstr(path("old.scf")).get()), E_FAIL);
    EXPECT_NE(com::takeErrorText().find("exists"), std::string::npos);
    EXPECT_EQ(file("old.scf"), "precious");

    EXPECT_EQ(scf->SaveAsFile(com::Bstr(path("no/such/folder/x.scf")).get()), E_FAIL);
    EXPECT_NE(com::takeErrorText().find("no/such/folder/x.scf"), std::string::npos);
    EXPECT_EQ(scf->SaveAsFile(com::Bstr("").get()), E_FAIL);
}

TEST_F(ScfServerTest, WindowsStyleNamesMapUnderTheRoot)
{
    std::filesystem::create_directories(root / "drive_c" / "Data");
    ScfObject scf;
    scf->PutComments(com::Bstr("x").get());
    ASSERT_EQ(scf->SaveAsFile(com::Bstr("C:\\Data\\w.scf").get()), S_OK) << com::takeErrorText();
    EXPECT_EQ(file("drive_c/Data/w.scf").substr(940), "x");
    ScfObject back;
    EXPECT_EQ(back->LoadFromFile(com::Bstr("c:\\Data\\w.scf").get()), S_OK);
}

// Names with real characters, as a client makes them from wide literals: the folder on disk has the
// UTF-8 name. Comments keep one byte per character and refuse what has none.
TEST_F(ScfServerTest, UnicodeFileNamesAndOneByteComments)
{
    const std::string rootText = root.path().string();
    const std::wstring base(rootText.begin(), rootText.end());
    for (const auto& [folder, wide] :
         {std::pair<std::string, std::wstring>{"L\xC3\xA4ufe", L"/L\u00e4ufe/3730.scf"},
          {"\xCE\x94", L"/\u0394/3730.scf"}}) {
        SCOPED_TRACE(folder);
        std::filesystem::create_directory(root / folder);
        BSTR name = SysAllocString((base + wide).c_str());
        ScfObject scf;
        scf->put_Size(8);
        scf->put_NumSamples(2);
        scf->InsertSample1(1, 2, 3, 4, 1);
        EXPECT_EQ(scf->PutComments(com::Bstr("NAME=L\xC3\xA4ufe\n").get()), S_OK);
        EXPECT_EQ(scf->PutComments(com::Bstr("\xCE\x94").get()), E_INVALIDARG);
        EXPECT_NE(com::takeErrorText().find("U+0394"), std::string::npos);
        ASSERT_EQ(scf->SaveAsFile(name), S_OK) << com::takeErrorText();
        EXPECT_EQ(testkit::readFile(root / folder / "3730.scf").substr(948), "NAME=L\xE4ufe\n");
        ScfObject back;
        ASSERT_EQ(back->LoadFromFile(name), S_OK) << com::takeErrorText();
        unsigned char a = 0, c = 0, g = 0, t = 0;
        ASSERT_EQ(back->ExtractSample1(&a, &c, &g, &t, 1), S_OK);
        EXPECT_EQ(t, 4);
        SysFreeString(name);
    }
}

TEST_F(ScfServerTest, SaveEditWritesOverTheOldFileInPlace)
{
    std::filesystem::create_directory(root / "out");
    testkit::writeFile(root / "out" / "e.scf", std::string(5000, 'x'));
    ScfObject scf;
    scf->PutComments(com::Bstr("short").get());
    ASSERT_EQ(scf->SaveEdit(com::Bstr(path("out/e.scf")).get()), S_OK);
    // The header, then the old bytes the new content does not cover, "short" at the comments'
    // offset, and the old tail.
    const std::string e = file("out/e.scf");
    ASSERT_EQ(e.size(), 5000u);
    EXPECT_EQ(e.substr(0, 4), ".scf");
    EXPECT_EQ(e.substr(128, 940 - 128), std::string(940 - 128, 'x'));
    EXPECT_EQ(e.substr(940, 5), "short");
    EXPECT_EQ(e.substr(945), std::string(5000 - 945, 'x'));
    ScfObject back;
    ASSERT_EQ(back->LoadFromFile(com::Bstr(path("out/e.scf")).get()), S_OK) << com::takeErrorText();
    LONG samples = -1;
    ASSERT_EQ(back->get_NumSamples(&samples), S_OK);
    EXPECT_EQ(samples, 0);
    // A new file gets zeros before the samples and ends with the content. Nothing is left behind
    // in the folder but the files themselves.
    ASSERT_EQ(scf->SaveEdit(com::Bstr(path("out/n.scf")).get()), S_OK);
    EXPECT_EQ(file("out/n.scf"), file("out/e.scf").substr(0, 128) + std::string(812, '\0') + "short");
    int entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(root / "out"))
        ++entries;
    EXPECT_EQ(entries, 2);
}

TEST_F(ScfServerTest, SaveAndLoadRoundTrip)
{
    struct Case {
        const char* version;
        SHORT bits;
    };
    for (const Case& c : {Case{"2.00", 8}, Case{"2.00", 16}, Case{"3.00", 8}, Case{"3.00", 16}}) {
        SCOPED_TRACE(std::string(c.version) + " " + std::to_string(c.bits));
        auto* out = new scfserver::SCFFile();
        out->AddRef();
        out->applyVersionSetting(c.version);
        out->put_Size(c.bits);
        const LONG n = 50;
        out->put_NumSamples(n);
        for (LONG i = 0; i < n; ++i) {
            if (c.bits == 8)
                out->InsertSample1(char(i * 5), char(255 - i), char(i * i), char(7), i);
            else
                out->InsertSample2(SHORT(i * 700 - 9000), SHORT(32767 - i), SHORT(i * i * 13), SHORT(-1), i);
        }
        out->put_NumBases(3);
        out->InsertBase(4, 40, 1, 2, 3, 'A');
        out->InsertBase(17, 0, 30, 0, 0, 'C');
        out->InsertBase(45, 1, 1, 1, 99, 'T');
        out->PutComments(com::Bstr("NAME=roundtrip\n").get());
        std::string name = std::string("rt") + c.version + std::to_string(c.bits) + ".scf";
        ASSERT_EQ(out->SaveAsFile(com::Bstr(path(name.c_str())).get()), S_OK);

        ScfObject in;
        ASSERT_EQ(in->LoadFromFile(com::Bstr(path(name.c_str())).get()), S_OK) << com::takeErrorText();
        LONG samples = 0, bases = 0;
        SHORT bits = 0;
        in->get_NumSamples(&samples);
        in->get_NumBases(&bases);
        in->get_Size(&bits);
        EXPECT_EQ(samples, n);
        EXPECT_EQ(bases, 3);
        EXPECT_EQ(bits, c.bits);
        for (LONG i = 0; i < n; ++i) {
            if (c.bits == 8) {
                unsigned char a1, c1, g1, t1, a2, c2, g2, t2;
                out->ExtractSample1(&a1, &c1, &g1, &t1, i);
                ASSERT_EQ(in->ExtractSample1(&a2, &c2, &g2, &t2, i), S_OK);
                EXPECT_EQ(std::tie(a1, c1, g1, t1), std::tie(a2, c2, g2, t2)) << i;
            } else {
                SHORT a1, c1, g1, t1, a2, c2, g2, t2;
                out->ExtractSample2(&a1, &c1, &g1, &t1, i);
                ASSERT_EQ(in->ExtractSample2(&a2, &c2, &g2, &t2, i), S_OK);
                EXPECT_EQ(std::tie(a1, c1, g1, t1), std::tie(a2, c2, g2, t2)) << i;
            }
        }
        for (LONG b = 0; b < 3; ++b) {
            LONG p1, p2;
            unsigned char x1[5], x2[5];
            out->GetBase(b, &p1, &x1[0], &x1[1], &x1[2], &x1[3], &x1[4]);
            ASSERT_EQ(in->GetBase(b, &p2, &x2[0], &x2[1], &x2[2], &x2[3], &x2[4]), S_OK);
            EXPECT_EQ(p1, p2);
            EXPECT_EQ(std::string(reinterpret_cast<char*>(x1), 5),
                      std::string(reinterpret_cast<char*>(x2), 5));
        }
        // A later SaveEdit writes the file's version and the same bytes again.
        const std::string again = "again" + name;
        ASSERT_EQ(in->SaveEdit(com::Bstr(path(again.c_str())).get()), S_OK);
        EXPECT_EQ(file(again.c_str()), file(name.c_str()));
        out->Release();
    }
}

TEST_F(ScfServerTest, LoadRefusesBadFilesAndKeepsTheObject)
{
    ScfObject scf;
    scf->PutComments(com::Bstr("kept").get());
    testkit::writeFile(root / "bad.scf", std::string(200, '\0'));
    EXPECT_EQ(scf->LoadFromFile(com::Bstr(path("bad.scf")).get()), E_FAIL);
    EXPECT_NE(com::takeErrorText().find("not an SCF file"), std::string::npos);
    EXPECT_EQ(scf->LoadFromFile(com::Bstr(path("missing.scf")).get()), E_FAIL);
    EXPECT_NE(com::takeErrorText().find("missing.scf"), std::string::npos);
    ASSERT_EQ(scf->SaveAsFile(com::Bstr(path("kept.scf")).get()), S_OK);
    EXPECT_EQ(file("kept.scf").substr(940), "kept");
}

TEST_F(ScfServerTest, VersionFromTheInstalledSetting)
{
    // The folder is stored as a Windows path; the file is found whatever the case of its name.
    ASSERT_TRUE(os::Registry::setString("HKLM\\SOFTWARE\\Vantorel\\Corvex\\Base Calling", "Path",
                                        "C:\\Corvex\\BaseCall"));
    std::filesystem::create_directories(root / "drive_c" / "Corvex" / "BaseCall");
    testkit::writeFile(root / "drive_c" / "Corvex" / "BaseCall" / "BASECALL.INI",
                       "[Other]\r\nSCF FORMAT\t9.99\r\n[General]\r\nscf format\t\t2.00\r\n");
    ScfObject scf;
    ASSERT_EQ(scf->SaveAsFile(com::Bstr(path("set.scf")).get()), S_OK);
    EXPECT_EQ(file("set.scf").substr(36, 4), "2.00");
}

TEST_F(ScfServerTest, SettingLines)
{
    struct Case {
        const char* ini;
        std::optional<std::string> value;
    };
    const Case cases[] = {
        {"[General]\nSCF FORMAT\t3.10\n", "3.10"},
        {"[general]\nOTHER\t1\nSCF FORMAT\t\t\t2.00\n", "2.00"},
        // Only the section's first line is compared in upper case.
        {"[General]\nOTHER\t1\nscf format\t2.00\n", std::nullopt},
        {"[General]\nSCF FORMAT 2.00\n", std::nullopt},
        {"[Other]\nSCF FORMAT\t2.00\n", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ini);
        testkit::writeFile(root / "b.ini", c.ini);
        EXPECT_EQ(scfserver::readScfFormatSetting(root / "b.ini"), c.value);
    }
    EXPECT_EQ(scfserver::readScfFormatSetting(root / "missing.ini"), std::nullopt);
}

TEST(ScfModuleTest, CreationByClassIdAndUnload)
{
    testkit::TempRoot root;
    EXPECT_EQ(scfserver::DllRegisterServer(), S_OK);
    const std::string classes = "HKLM\\SOFTWARE\\Classes\\";
    EXPECT_EQ(os::Registry::getString(classes + "CLSID\\{21D183D3-08A5-43D2-B5D8-775ED4B154BD}", ""),
              "SCFFile Class");
    EXPECT_EQ(
        os::Registry::getString(classes + "CLSID\\{21D183D3-08A5-43D2-B5D8-775ED4B154BD}\\InprocServer32",
                                "ThreadingModel"),
        "Apartment");
    EXPECT_EQ(os::Registry::getString(classes + "SCFFile.SCFFile\\CurVer", ""), "SCFFile.SCFFile.1");
    EXPECT_EQ(os::Registry::getString(classes + "SCFFile.SCFFile.1\\CLSID", ""),
              "{21D183D3-08A5-43D2-B5D8-775ED4B154BD}");
    EXPECT_EQ(os::Registry::getString(classes + "Interface\\{1E4E4714-07D2-488B-837F-0096DC493C4B}", ""),
              "ISCFFile");
    EXPECT_EQ(scfserver::DllCanUnloadNow(), S_OK);
    {
        ScfObject scf;
        EXPECT_EQ(scfserver::DllCanUnloadNow(), S_FALSE);
        ISupportErrorInfo* support = nullptr;
        ASSERT_EQ(scf->QueryInterface(IID_ISupportErrorInfo, reinterpret_cast<void**>(&support)), S_OK);
        EXPECT_EQ(support->InterfaceSupportsErrorInfo(IID_ISCFFile), S_OK);
        support->Release();
    }
    EXPECT_EQ(scfserver::DllCanUnloadNow(), S_OK);
    void* p = nullptr;
    EXPECT_EQ(scfserver::DllGetClassObject(IID_ISCFFile, IID_IClassFactory, &p), CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(scfserver::DllUnregisterServer(), S_OK);
    EXPECT_FALSE(os::Registry::keyExists(classes + "CLSID\\{21D183D3-08A5-43D2-B5D8-775ED4B154BD}"));
    EXPECT_FALSE(os::Registry::keyExists(classes + "SCFFile.SCFFile"));
    EXPECT_EQ(CoCreateInstance(CLSID_SCFFile, nullptr, CLSCTX_ALL, IID_IUnknown, &p), REGDB_E_CLASSNOTREG);
}

} // namespace
