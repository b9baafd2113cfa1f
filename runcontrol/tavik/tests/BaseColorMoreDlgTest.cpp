// BaseColorMoreDlgTest.cpp -- "Run Image Attributes" under a display: the default setting fills
// the dialog, and "Save As" with an update frequency of 0 is refused and stores nothing.
#include <tavikui/BaseColorMoreDlg.h>
#include <tavikcore/BrickDisplayView.h>
#include <tavikcore/RunImageParameters.h>
#include <tavikcore/TavikViews.h>

#include "FakeViews.h"

#include <os/Profile.h>
#include <testkit/TempRoot.h>
#include <ui/DialogTemplate.h>
#include <ui/GuiTest.h>

#include <gtest/gtest.h>

#include <vector>

#include <wx/checkbox.h>

namespace {

// Checks the run image settings dialog against a private profile file that holds one default
// setting. Each test writes the record first, because the dialog's constructor loads it and, when
// given a views object, passes the parameters on before Create is called. ImageParameterViews
// takes the place of that receiver and records the calls, while RunImageAttributesDialog supplies
// the temporary file and the GUI helpers.
class ImageParameterViews : public FakeViews {
public:
    // The deleted copy constructor below suppresses the implicit default constructor, so it has to
    // be asked for.
    ImageParameterViews() = default;
    ImageParameterViews(const ImageParameterViews&) = delete;
    ImageParameterViews& operator=(const ImageParameterViews&) = delete;
    void SetBrickImageParameters(const CRunImageParameters& parameters, BOOL recompute) override
    {
        given.push_back(parameters);
        recomputed.push_back(recompute);
    }
    // Entry i here and entry i of recomputed belong to the same call.
    std::vector<CRunImageParameters> given;
    std::vector<BOOL> recomputed;
};

class RunImageAttributesDialog : public ui::testing::GuiTest {
protected:
    testkit::TempRoot root;
    // Needs root declared above it, since members are initialised in declaration order.
    std::string file = (root / "Preferences.ini").string();
};

TEST_F(RunImageAttributesDialog, DefaultSettingAndARefusedSaveAs)
{
    // The section must end with two nulls: the one written in the literal and the literal's own
    // terminator.
    ASSERT_TRUE(WritePrivateProfileSection("Run Image Parameters",
                                           "Fast=1|1|1|0|200|2|100|3.000000|2.000000\0", file.c_str()));
    auto* dialog = new CBaseColorMoreDlg(nullptr, nullptr, file);
    EXPECT_EQ(dialog->m_nWindowRows, 200);
    EXPECT_EQ(dialog->m_nUpdateFrequency, 2);
    EXPECT_TRUE(dialog->m_bSpectralSeparation);
    ASSERT_TRUE(dialog->Create());
    pump();
    EXPECT_EQ(dialog->GetDlgItemText(CBaseColorMoreDlg::IDC_NOISE_ROWS), "100");
    EXPECT_TRUE(dynamic_cast<wxCheckBox*>(dialog->GetDlgItem(CBaseColorMoreDlg::IDC_SEPARATION))->GetValue());
    expectLegible(dialog);
    expectMatchesReference(capture(dialog), CORVEX_TEST_DATA "/run_image_attributes.png");

    // The refusal must come from the typed text, since the loaded value 2 lies within 1 to 600.
    dialog->SetDlgItemText(CBaseColorMoreDlg::IDC_UPDATE_FREQUENCY, "0");
    EXPECT_FALSE(dialog->OnSaveAs());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages.back(), "Please enter an integer between 1 and 600.");
    EXPECT_EQ(dialog->m_nUpdateFrequency, 2) << "the values in force stay";
    // Its Save As button runs the same checks rather than storing the fields as they stand.
    wxCommandEvent saveAs(wxEVT_BUTTON, ui::wxIdOf(CBaseColorMoreDlg::IDC_SAVE_AS));
    dialog->ProcessWindowEvent(saveAs);
    EXPECT_EQ(messages.size(), 2u);
    char section[256] = "";
    GetPrivateProfileSection("Run Image Parameters", section, sizeof section, file.c_str());
    EXPECT_STREQ(section, "Fast=1|1|1|0|200|2|100|3.000000|2.000000") << "nothing stored";
    dialog->Destroy();
    pump();
}

TEST_F(RunImageAttributesDialog, TheBricksTakeTheLoadedParametersAtOnce)
{
    ASSERT_TRUE(WritePrivateProfileSection("Run Image Parameters",
                                           "Fast=1|0|1|0|200|2|100|3.000000|2.000000\0", file.c_str()));
    ImageParameterViews views;
    // Create is not called here, so the one call recorded in views comes from the constructor.
    const CBaseColorMoreDlg dialog(nullptr, &views, file);
    ASSERT_EQ(views.given.size(), 1u);
    EXPECT_EQ(views.given[0].m_nWindowRows, 200);
    // The two multipliers differ, 3 and 2, so swapped fields would show.
    EXPECT_FLOAT_EQ(views.given[0].m_fRawNoiseMultiplier, 3.0f);
    EXPECT_FLOAT_EQ(views.given[0].m_fSeparatedNoiseMultiplier, 2.0f);
    EXPECT_FALSE(views.given[0].m_bHideBelowNoise);
    EXPECT_TRUE(views.given[0].m_bSpectralSeparation);
    EXPECT_EQ(views.recomputed, std::vector<BOOL>{FALSE});
}

} // namespace
