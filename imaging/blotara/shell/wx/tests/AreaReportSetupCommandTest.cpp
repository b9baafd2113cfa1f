// AreaReportSetupCommandTest.cpp -- "&Area Report Setup..." of the preferences, from the main window
// and from an image window: the program's defaults in the profile and the main record, and the
// open image windows only after Yes to the propagation question.
#include "../../../../imag/tests/GelFixture.h"

#include <shellwx/CBlotaraImageMDI.h>
#include <shellwx/CBlotaraImageView.h>
#include <shellwx/CMainFrame.h>
#include <shellwx/ProgramWiring.h>

#include <os/Profile.h>
#include <os/Root.h>
#include <plotkit/ImageLineData.h>
#include <reports/AreaReportSetup.h>
#include <reportswx/CAreaReportSetupDlg.h>
#include <shell/CBlotaraImageDoc.h>
#include <ui/DialogTemplate.h>
#include <ui/DocTemplate.h>
#include <ui/GuiTest.h>
#include <ui/Message.h>

#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/modalhook.h>
#include <wx/radiobut.h>
#include <wx/testing.h>

#include <filesystem>
#include <memory>

namespace {

using Opt = CAreaReportOptions;

/// The setup as a user who picks Distance, clears Area and presses OK; records the mode it was
/// opened in and whether it opened on Pixel.
class DistanceWithoutArea : public wxExpectModalBase<CAreaReportSetupDlg, DistanceWithoutArea> {
public:
    DistanceWithoutArea(int* mode, bool* openedOnPixel) : m_mode(mode), m_openedOnPixel(openedOnPixel) { }

protected:
    int OnInvoked(CAreaReportSetupDlg* dialog) const override
    {
        *m_mode = dialog->m_mode;
        auto* pixel = dynamic_cast<wxRadioButton*>(dialog->GetDlgItem(1051));
        *m_openedOnPixel = pixel && pixel->GetValue();
        if (auto* distance = dynamic_cast<wxRadioButton*>(dialog->GetDlgItem(1049)))
            distance->SetValue(true);
        if (auto* area = dynamic_cast<wxCheckBox*>(dialog->GetDlgItem(1039)))
            area->SetValue(false);
        dialog->OnOK();
        return wxID_OK;
    }

private:
    int* m_mode;
    bool* m_openedOnPixel;
};

class AreaReportSetupCommand : public ui::testing::GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        std::filesystem::create_directories(os::hostPath("C:\\Windows"));
        ::WritePrivateProfileString(kPrefAreaSection, nullptr, nullptr, CMainFrame::kProfile);
        frame = new CMainFrame;
        ASSERT_EQ(frame->OnCreate(), 0);
        frame->AdoptWiring(std::make_unique<blotara::ProgramWiring>(*frame, nullptr));
        wxTheApp->SetTopWindow(frame);
    }
    void TearDown() override
    {
        frame->Destroy();
        pump();
        GuiTest::TearDown();
        ::WritePrivateProfileString(kPrefAreaSection, nullptr, nullptr, CMainFrame::kProfile);
        CImageLineData::m_GraphParam = CGrParam();
    }

    CMainFrame* frame = nullptr;
};

TEST_F(AreaReportSetupCommand, StoresTheDefaultsAndReachesTheImageWindowsOnlyOnYes)
{
    // The main frame installed what the dialog works on.
    ASSERT_NE(reports::areaReportSetupHost(), nullptr);
    EXPECT_EQ(reports::areaReportSetupHost()->mainPreferences(), frame->GetPreferences());

    // No window open: nothing is asked; the profile keeps distance as 0.
    int mode = -1;
    bool openedOnPixel = false;
    wxTEST_DIALOG(ui::sendCommand(frame, ui::wxIdOf(4825)), DistanceWithoutArea(&mode, &openedOnPixel));
    EXPECT_EQ(mode, 1);
    EXPECT_TRUE(openedOnPixel) << "an empty profile reports in pixels";
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(os::readProfileString(kPrefAreaSection, "AREA_RPT_UNITS", "?", CMainFrame::kProfile), "0");
    EXPECT_EQ(os::readProfileString(kPrefAreaSection, "AREA_RPT_AREA", "?", CMainFrame::kProfile), "0");
    EXPECT_EQ(frame->GetPreferences()->areaOptions().get(Opt::Units), 1);
    EXPECT_EQ(frame->GetPreferences()->areaOptions().get(Opt::Area), 0);

    const std::filesystem::path folder = std::filesystem::path(os::rootDir()) / "gels";
    std::filesystem::create_directories(folder);
    CMultiDocTemplate docTemplate{0, nullptr, RUNTIME_CLASS(CBlotaraImageMDI),
                                  RUNTIME_CLASS(CBlotaraImageView)};
    std::vector<std::unique_ptr<CBlotaraImageDoc>> docs;
    std::vector<CBlotaraImageMDI*> frames;
    // The image windows copy the main record as it was before this run's change.
    ::WritePrivateProfileString(kPrefAreaSection, nullptr, nullptr, CMainFrame::kProfile);
    frame->GetPreferences()->Assign(CPreferences());
    for (const char* name : {"a.gel", "b.gel"}) {
        geltest::write(folder / name, geltest::Gel{});
        docs.push_back(std::make_unique<CBlotaraImageDoc>());
        ASSERT_EQ(docs.back()->OnOpenDocument((folder / name).string().c_str()), 1);
        auto* image =
            dynamic_cast<CBlotaraImageMDI*>(docTemplate.CreateNewFrame(docs.back().get(), nullptr, frame));
        ASSERT_NE(image, nullptr);
        docTemplate.InitialUpdateFrame(image, docs.back().get(), TRUE);
        ASSERT_NE(image->m_pPreferences, nullptr);
        frames.push_back(image);
    }
    pump();
    for (int yes = 0; yes < 2; ++yes) {
        SCOPED_TRACE(yes ? "Yes" : "No");
        messages.clear();
        answers = {yes ? IDYES : IDNO};
        // From an image window the command is the main window's, with the same mode.
        wxTEST_DIALOG(ui::sendCommand(frames[1], ui::wxIdOf(4825)),
                      DistanceWithoutArea(&mode, &openedOnPixel));
        EXPECT_EQ(mode, 1);
        EXPECT_EQ(messages, std::vector<std::string>{"Propagate Changes to all open files?"});
        EXPECT_EQ(frame->GetPreferences()->areaOptions().get(Opt::Units), 1);
        for (CBlotaraImageMDI* image : frames) {
            EXPECT_EQ(image->m_pPreferences->areaOptions().get(Opt::Units), yes ? 1 : 0);
            EXPECT_EQ(image->m_pPreferences->areaOptions().get(Opt::Area), yes ? 0 : 1);
        }
        EXPECT_EQ(CImageLineData::m_GraphParam.positionUnits, yes ? 1 : 0);
    }
    for (CBlotaraImageMDI* image : frames)
        image->Destroy();
    pump();
    for (auto& doc : docs)
        doc->OnCloseDocument();
}

} // namespace
