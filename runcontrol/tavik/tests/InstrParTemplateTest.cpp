// InstrParTemplateTest.cpp -- instrument templates: which page each key goes to, what a save leaves
// out and what a load ignores.
#include <tavikcore/InstrParTemplate.h>

#include <testkit/TempRoot.h>

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

/// A page that has only the controls of its form; text set on a missing control is lost.
class FakePage : public CTemplateWindow {
public:
    explicit FakePage(std::set<UINT> controls) : m_controls(std::move(controls)) { }
    void SetDlgItemText(UINT id, const std::string& text) override
    {
        if (m_controls.count(id))
            fields[id] = text;
    }
    std::string GetDlgItemText(UINT id) const override
    {
        auto it = fields.find(id);
        return it == fields.end() ? std::string() : it->second;
    }
    std::map<UINT, std::string> fields;

private:
    std::set<UINT> m_controls;
};

// The first run form: no PMT3/PMT4, no single flush time, no split low-pressure times.
const std::set<UINT> kForm3041 = {5084, 5099, 5100, 5097, 5086, 5088, 5087,
                                  5094, 5095, 5096, 5085, 5114, 1372};
const std::set<UINT> kSleepPage = {1330, 1331};

} // namespace

TEST(InstrParTemplate, SaveSkipsZeroEmptyAndHiddenFields)
{
    testkit::TempRoot root;
    FakePage run(kForm3041), sleep(kSleepPage);
    run.fields = {{5084, "50.0"}, {5086, "0"}, {5099, "0.0"}, {5085, ""}, {5094, "120"}};
    sleep.fields = {{1331, "12.5"}, {1330, "0"}};
    CInstrParTemplate tpl(&run, &sleep);
    tpl.GetScreenStrings(nullptr);
    const std::string path = (root / "inst.icp").string();
    ASSERT_TRUE(tpl.Save(path.c_str()));
    // Keys come out in the key map's order; only fields with a value other than 0 are written.
    EXPECT_EQ(testkit::readFile(path),
              "HIGH PRESSURE TIME\t120\r\nRUN TEMPERATURE\t50.0\r\nSLEEP TIME\t12.5\r\n");
}

TEST(InstrParTemplate, LoadSendsEachKeyToItsPageAndIgnoresPlateKeys)
{
    testkit::TempRoot root;
    const std::string path = (root / "inst.icp").string();
    testkit::writeFile(path, "Run Temperature\t45\r\nSLEEP TEMPERATURE\t25\r\nRUN VOLTAGE\t15\r\n"
                             "PMT3 VOLTAGE\t700\r\nSLEEP TIME\t3\r\n");
    FakePage run(kForm3041), sleep(kSleepPage);
    CInstrParTemplate tpl(&run, &sleep);
    ASSERT_TRUE(tpl.Load(path.c_str()));
    tpl.SetScreenStrings(nullptr, nullptr);
    // "RUN VOLTAGE" is a plate template key: no page has it. PMT3 is not on form 3041.
    EXPECT_EQ(run.fields, (std::map<UINT, std::string>{{5084, "45"}}));
    EXPECT_EQ(sleep.fields, (std::map<UINT, std::string>{{1330, "25"}, {1331, "3"}}));
}

TEST(InstrParTemplate, ClearSetsEveryShownFieldToZero)
{
    FakePage run(kForm3041), sleep(kSleepPage);
    CInstrParTemplate(&run, &sleep).ClearViewFields();
    EXPECT_EQ(run.fields.size(), kForm3041.size());
    EXPECT_EQ(sleep.fields.size(), kSleepPage.size());
    for (const auto& [id, text] : run.fields)
        EXPECT_EQ(text, "0") << id;
    // Without pages nothing is reached.
    CInstrParTemplate(nullptr, nullptr).ClearViewFields();
}
