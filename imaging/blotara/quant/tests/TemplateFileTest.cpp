// TemplateFileTest.cpp -- spot-finder parameter records and their template files: the exact text
// written, what loading takes over, paths, hostile values and replacing a file.
#include "quant/CVQParameters.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class TemplateFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = fs::temp_directory_path() / ("tpv-test-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        currentTemplateName() = "Default";
    }
    void TearDown() override
    {
        fs::remove_all(dir);
        currentTemplateName() = "Default";
    }
    std::string path(const std::string& name) const { return (dir / name).string(); }
    std::string slurp(const std::string& name) const
    {
        std::ifstream in(path(name), std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    void put(const std::string& name, const std::string& text) const
    {
        std::ofstream(path(name), std::ios::binary) << text;
    }
    fs::path dir;
};

} // namespace

TEST_F(TemplateFile, DefaultRecordIsWrittenExactly)
{
    CVQTemplate t{CVQParameters(), CBgCorrectionSettings()};
    ASSERT_EQ(t.write(path("default")), 1);
    const std::string expected = "[VQ_parameters]\r\n"
                                 "template=Default\r\n"
                                 "BandFinding_Algorithm=Intesity Threshold\r\n"
                                 "Threshold=800.00    \r\n"
                                 "MinArea=200\r\n"
                                 "Smooth_Width=5\r\n"
                                 "Smooth_Height=5\r\n"
                                 "Smooth_Ntimes=1\r\n"
                                 "Bkground_Correction_Method=NONE\r\n";
    EXPECT_EQ(slurp("default.tpv"), expected);

    // An independent reader: Python's configparser without interpolation sees the same keys.
    const std::string python = "/usr/bin/python3";
    if (!fs::exists(python))
        GTEST_SKIP() << "no " << python;
    const std::string command =
        python +
        " -c \"import configparser,sys; c=configparser.ConfigParser(interpolation=None); "
        "c.optionxform=str; c.read(sys.argv[1]); "
        "print(';'.join(k+'='+v for k,v in c['VQ_parameters'].items()))\" " +
        path("default.tpv");
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char line[1024] = {};
    const bool read = std::fgets(line, sizeof line, pipe) != nullptr;
    ::pclose(pipe);
    ASSERT_TRUE(read);
    EXPECT_STREQ(line,
                 "template=Default;BandFinding_Algorithm=Intesity Threshold;Threshold=800.00;MinArea=200;"
                 "Smooth_Width=5;Smooth_Height=5;Smooth_Ntimes=1;Bkground_Correction_Method=NONE\n");
}

TEST_F(TemplateFile, EdgeOperatorAndBackgroundRoundTrip)
{
    CVQParameters p;
    p.algorithm = -1; // the pane's code: any nonzero code is the edge operator
    p.edgeThreshold = 640;
    p.edgeOutKernelSize = 15;
    p.edgeInKernelSize = 5;
    p.viewEdgeMap = 1;
    p.minArea = 33;
    p.smoothWidth = 3;
    p.smoothHeight = 7;
    p.smoothTimes = 2;
    CBgCorrectionSettings bg;
    bg.method = CBgCorrectionSettings::kObjectAverage;
    bg.name = "BG 1";
    currentTemplateName() = "Blots";
    ASSERT_EQ(CVQTemplate(p, bg).write(path("edge.tpv")), 1);
    EXPECT_EQ(slurp("edge.tpv"),
              "[VQ_parameters]\r\ntemplate=Blots\r\nBandFinding_Algorithm=Edge Operator\r\n"
              "Edge_Threshold=640\r\nEdge_OutKernelSize=15\r\nEdge_InKernelSize=5\r\n"
              "Edge_ViewEdgeMap=1\r\nMinArea=33\r\nSmooth_Width=3\r\nSmooth_Height=7\r\n"
              "Smooth_Ntimes=2\r\nBkground_Correction_Method=User Defined\r\n"
              "Bkground_Object=BG 1\r\n");

    currentTemplateName() = "other";
    CVQTemplate loaded;
    EXPECT_EQ(loaded.read(path("edge")), 1);
    CVQParameters into;
    loaded.copyValuesTo(into);
    EXPECT_EQ(into.name, "Default"); // the record's own name is not the template's
    EXPECT_EQ(currentTemplateName(), "Blots");
    EXPECT_EQ(into.algorithm, 1);
    EXPECT_EQ(into.edgeThreshold, 640);
    EXPECT_EQ(into.edgeOutKernelSize, 15);
    EXPECT_EQ(into.edgeInKernelSize, 5);
    EXPECT_EQ(into.viewEdgeMap, 1);
    EXPECT_EQ(into.minArea, 33);
    EXPECT_EQ(into.smoothWidth, 3);
    EXPECT_EQ(into.smoothHeight, 7);
    EXPECT_EQ(into.smoothTimes, 2);
    EXPECT_DOUBLE_EQ(into.threshold, 800.0); // not read for the edge operator
    EXPECT_EQ(loaded.background().method, CBgCorrectionSettings::kObjectAverage);
    EXPECT_EQ(loaded.background().name, "BG 1");
}

TEST_F(TemplateFile, LoadingRules)
{
    // An older file's "Laplace_Operator" is the edge operator, written back under today's word.
    put("old.tpv",
        "[vq_parameters]\nTemplate=Old\nBandFinding_Algorithm=Laplace_Operator\nEdge_Threshold=77\n"
        "Smooth_Width=9\nSmooth_Height=9\nSmooth_Ntimes=3\nBkground_Correction_Method=histogram peak\n");
    CVQTemplate t;
    t.parameters().smoothTimes = 0; // smoothing off stays off, whatever the file says
    t.background().method = CBgCorrectionSettings::kLinearRegression;
    t.read(path("old.tpv"));
    EXPECT_EQ(t.parameters().algorithm, 1);
    EXPECT_EQ(t.parameters().edgeThreshold, 77);
    EXPECT_EQ(t.parameters().edgeInKernelSize, 0); // missing keys read as 0
    EXPECT_EQ(t.parameters().smoothTimes, 0);
    EXPECT_EQ(t.parameters().smoothWidth, 5);
    // The method words compare case-sensitively: no match keeps the method.
    EXPECT_EQ(t.background().method, CBgCorrectionSettings::kLinearRegression);
    ASSERT_EQ(t.write(path("old.tpv")), 1);
    EXPECT_NE(slurp("old.tpv").find("BandFinding_Algorithm=Edge Operator\r\n"), std::string::npos);
    // The file is replaced whole: keys of the earlier version are gone.
    EXPECT_EQ(slurp("old.tpv").find("Template=Old"), std::string::npos);

    // No file: every key missing.
    CVQTemplate none;
    none.background().method = CBgCorrectionSettings::kHistogramPeak;
    none.read(path("missing.tpv"));
    EXPECT_EQ(currentTemplateName(), "");
    EXPECT_EQ(none.parameters().algorithm, 0);
    EXPECT_DOUBLE_EQ(none.parameters().threshold, 0);
    EXPECT_EQ(none.parameters().minArea, 0);
    EXPECT_EQ(none.parameters().smoothWidth, 0);
    EXPECT_EQ(none.parameters().smoothTimes, 0);
    EXPECT_EQ(none.background().method, CBgCorrectionSettings::kHistogramPeak);

    // Values that are no numbers of their kind leave the field as it was; a long name is cut.
    put("bad.tpv",
        "[VQ_parameters]\r\ntemplate=" + std::string(120, 'n') +
            "\r\nThreshold=nan\r\nMinArea=99999999999\r\nSmooth_Width=abc\r\nSmooth_Height= 12x\r\n");
    CVQTemplate bad;
    bad.read(path("bad"));
    EXPECT_EQ(currentTemplateName(), std::string(79, 'n'));
    EXPECT_DOUBLE_EQ(bad.parameters().threshold, 800.0);
    EXPECT_EQ(bad.parameters().minArea, 200);
    EXPECT_EQ(bad.parameters().smoothWidth, 5);
    EXPECT_EQ(bad.parameters().smoothHeight, 12);
}

TEST_F(TemplateFile, PathsAndFailedWrites)
{
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"x", "x.tpv"},
        {"x.tpv", "x.tpv"},
        {"x.txt", "x.tpv"},
        {"x.b.c", "x.tpv"},
        {"/home/u/.config/x.tpv", "/home/u/.config/x.tpv"},
        {"C:\\a.b\\c.tpv", "C:\\a.b\\c.tpv"},
        {".hidden", ".hidden.tpv"},
        {"dir/.x", "dir/.x.tpv"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CVQTemplate::templatePath(c.in), c.out) << c.in;

    // A failed write says why and leaves the old file as it was.
    put("keep.tpv", "[VQ_parameters]\r\nMinArea=5\r\n");
    std::string error;
    EXPECT_EQ(CVQTemplate().write(path("no/such/folder/x"), &error), 0);
    EXPECT_FALSE(error.empty());
    fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
    if (::access(dir.c_str(), W_OK) != 0) { // not when the tests run as root
        EXPECT_EQ(CVQTemplate().write(path("keep"), &error), 0);
        EXPECT_EQ(slurp("keep.tpv"), "[VQ_parameters]\r\nMinArea=5\r\n");
    }
    fs::permissions(dir, fs::perms::owner_all);

    // A line break in a name cannot add lines of its own.
    currentTemplateName() = "a\r\nMinArea=1";
    ASSERT_EQ(CVQTemplate().write(path("name")), 1);
    CVQTemplate t;
    t.read(path("name"));
    EXPECT_EQ(t.parameters().minArea, 200);
    EXPECT_EQ(currentTemplateName(), "aMinArea=1");
}
