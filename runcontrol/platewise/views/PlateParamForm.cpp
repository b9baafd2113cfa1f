// PlateParamForm.cpp -- dialog 800, the controls of the plate parameter view. Each page's
// controls lie inside its frame; the view moves every page into the tab control when it is first
// shown, so the frames only need not overlap one another here.
#include "PlateParamForm.h"

namespace platewise {

namespace {

using K = ui::ControlKind;

// One labelled numeric row: label, edit, unit.
void row(std::vector<ui::ControlTemplate>& c, int y, int label, const char* text, int edit, int unit,
         const char* unitText)
{
    c.push_back({K::Static, label, text, 12, y + 2, 108, 9});
    c.push_back({K::Edit, edit, "", 122, y, 44, 13});
    c.push_back({K::Static, unit, unitText, 170, y + 2, 20, 9});
}

ui::DialogTemplate build()
{
    std::vector<ui::ControlTemplate> c;
    c.push_back({K::Static, 50323, "Plate ID  (or .psd file name)", 6, 8, 112, 9});
    c.push_back({K::Edit, 50251, "", 120, 6, 110, 13, true});
    c.push_back({K::Static, -1, "Run ID", 240, 8, 28, 9});
    c.push_back({K::Edit, 50198, "", 270, 6, 60, 13, true});
    c.push_back({K::Placeholder, 50290, "", 4, 26, 330, 20});

    // Page 0.
    c.push_back({K::GroupBox, 50282, "Electrophoresis Parameters", 4, 52, 380, 112});
    row(c, 64, 50260, "Sample In&jection &Voltage:", 50245, 50262, "KV");
    row(c, 80, 50265, "Sample Inj&ection Time:", 50247, 50266, "sec.");
    row(c, 96, 50263, "&Run Voltage:", 50246, 50264, "KV");
    row(c, 112, 50261, "Run &Time:", 50248, 50267, "min.");
    row(c, 128, 50343, "Interval Volta&ge:", 50339, 50341, "KV");
    row(c, 144, 50344, "Interval Ti&me:", 50340, 50342, "sec.");

    // Page 1: channels as rows, the beamsplitters to the right of the filters they join.
    c.push_back({K::GroupBox, 50254, "Chemistry", 4, 170, 330, 136});
    c.push_back({K::Static, 50322, "Chemistry Name:", 12, 184, 62, 9});
    c.push_back({K::DropList, 50301, "", 76, 182, 130, 13});
    c.push_back({K::Static, 50278, "Laser Mode:", 12, 200, 62, 9});
    c.push_back({K::Edit, 50299, "", 76, 198, 130, 13, true});
    c.push_back({K::Static, 50270, "Channel", 12, 220, 30, 9});
    c.push_back({K::Static, 50304, "Base", 46, 220, 30, 9});
    c.push_back({K::Static, 50305, "Dye", 80, 220, 50, 9});
    c.push_back({K::Static, 50273, "Filter", 134, 220, 30, 9});
    c.push_back({K::Static, 50279, "Beamsplitter", 214, 220, 56, 9});
    const int channelLabels[4] = {50271, 50272, 50302, 50303};
    const char* numbers[4] = {"1", "2", "3", "4"};
    const int filters[4] = {50230, 50232, 50233, 50234};
    for (int i = 0; i < 4; ++i) {
        const int y = 232 + 16 * i;
        c.push_back({K::Static, channelLabels[i], numbers[i], 20, y + 2, 10, 9});
        c.push_back({K::Edit, 50291 + i, "", 46, y, 30, 13, true});
        c.push_back({K::Edit, 50295 + i, "", 80, y, 50, 13, true});
        c.push_back({K::Edit, filters[i], "", 134, y, 50, 13, true});
    }
    c.push_back({K::Static, 50280, "A", 202, 232, 8, 9});
    c.push_back({K::Edit, 50235, "", 212, 240, 44, 13, true});
    c.push_back({K::Static, 50281, "B", 202, 264, 8, 9});
    c.push_back({K::Edit, 50236, "", 212, 272, 44, 13, true});
    c.push_back({K::Static, 50285, "C", 272, 248, 8, 9});
    c.push_back({K::Edit, 50250, "", 282, 256, 44, 13, true});

    // Page 2: the sample form view takes its place at run time; only the buttons are here.
    c.push_back({K::Button, 50311, "<<", 240, 64, 24, 14});
    c.push_back({K::Button, 50310, ">>", 266, 64, 24, 14});

    // Page 3: the rows of PMT3 and PMT4 are taken by others on instruments without them.
    c.push_back({K::GroupBox, 50313, "Optional", 4, 312, 250, 128});
    row(c, 324, 50315, "PMT&1 Voltage:", 50226, 50319, "V");
    row(c, 340, 50316, "PMT&2 Voltage:", 50227, 50320, "V");
    row(c, 356, 50350, "PMT&3 Voltage:", 50306, 50352, "V");
    row(c, 372, 50351, "PMT&4 Voltage:", 50307, 50353, "V");
    row(c, 388, 50283, "Run &Temperature:", 50228, 50318, "C");
    c.push_back({K::Static, 50317, "&Base Caller:", 12, 406, 108, 9});
    c.push_back({K::DropList, 50312, "", 122, 404, 120, 13});
    c.push_back({K::Static, 50345, "&Number of Sample Injections:", 12, 422, 108, 9});
    c.push_back({K::Edit, 50346, "", 122, 420, 44, 13});

    // Page 4.
    c.push_back({K::GroupBox, 50289, "Comments", 4, 446, 300, 84});
    c.push_back({K::Placeholder, 50288, "", 12, 458, 284, 64});
    return {800, "", 340, 536, std::move(c)};
}

} // namespace

const ui::DialogTemplate& plateParamForm()
{
    static const ui::DialogTemplate form = build();
    return form;
}

} // namespace platewise
