// BaseColorDlg.cpp -- run image colours and their named settings.
#include <tavikcore/BaseColorDlg.h>

#include <tavikcore/TavikDoc.h>

#include <algorithm>
#include <cstring>

namespace {

// Keeps ten run image colours with line style, gradation and row layout, and hands them to the
// brick display and the trace graph. Slots 0 to 3 belong to A, C, T and G, 4 and 5 hold black and
// grey by default, and 6 to 9 are the darker partners of 0 to 3. Named settings travel as a flat
// int record: the settings combo box calls back into its owner, which packs or unpacks m_colors
// and the layout fields.
constexpr COLORREF kRed = RGB(255, 0, 0), kGreen = RGB(0, 255, 0), kBlue = RGB(0, 0, 255),
                   kYellow = RGB(255, 255, 0);
// The display numbers its colours differently: slots 0 to 3 become entries 1 to 4, slot 4 becomes
// entry 0 and slot 5 stays 5.
constexpr int kSlotToBrick[6] = {1, 2, 3, 4, 0, 5};
constexpr const char* kBases = "ACTG";

// Matches exact colours only; a red of 254 gives -1, and the caller then falls back to the channel
// number.
int graphColorOf(COLORREF color)
{
    if (color == kRed)
        return 3;
    if (color == kGreen)
        return 0;
    if (color == kBlue)
        return 1;
    if (color == kYellow)
        return 2;
    return -1;
}

int clampTo(int value, int low, int high)
{
    return std::clamp(value, low, high);
}

} // namespace

int BaseSlotOf(char letter)
{
    // strchr also finds the terminating zero, so without the test a zero letter would come back as
    // slot 4.
    const char* at = letter ? std::strchr(kBases, letter) : nullptr;
    return at ? static_cast<int>(at - kBases) : -1;
}

CBaseColorSettings::CBaseColorSettings(CBaseColorDlg* owner, const std::string& iniFile)
    : CSettingsComboBox(1002, iniFile.c_str(), "Base Attributes", CBaseColorDlg::kRecordInts, 0, nullptr,
                        1004, 1308, 10),
      m_pOwner(owner)
{ }

void CBaseColorSettings::OnLoadSetting(int* ints, int nInts, std::string*, int, CLedgridWnd*, int)
{
    // A shorter record is ignored whole, because FromRecord reads fixed positions without a length
    // of its own.
    if (nInts >= CBaseColorDlg::kRecordInts)
        m_pOwner->FromRecord(ints);
}

void CBaseColorSettings::OnSaveSetting(int* ints, int nInts, std::string*, int, CLedgridWnd*, int)
{
    if (nInts >= CBaseColorDlg::kRecordInts)
        m_pOwner->ToRecord(ints);
}

CBaseColorDlg::CBaseColorDlg(int applicationType, const std::string& iniFile)
{
    // Overwrites m_colors, so it has to come before Load or a loaded record would be lost.
    SetDefaultColors(applicationType);
    m_pSettings = std::make_unique<CBaseColorSettings>(
        this, iniFile.empty() ? CTavikDoc::GetDataSystemPath() + "Preferences.ini" : iniFile);
    m_pSettings->Load();
}

CBaseColorDlg::~CBaseColorDlg() = default;

void CBaseColorDlg::SetDefaultColors(int applicationType)
{
    m_nApplicationType = applicationType;
    const COLORREF black = RGB(0, 0, 0), grey = RGB(192, 192, 192);
    if (applicationType == 1) {
        const COLORREF colors[kSlots] = {
            kRed, kBlue,          kYellow,        kGreen,           black,
            grey, RGB(157, 0, 0), RGB(0, 0, 147), RGB(160, 160, 0), RGB(0, 138, 0)};
        std::copy(std::begin(colors), std::end(colors), m_defaultColors);
    } else {
        const COLORREF colors[kSlots] = {
            kGreen, kBlue,          kRed,           kYellow,        black,
            grey,   RGB(0, 138, 0), RGB(0, 0, 147), RGB(157, 0, 0), RGB(160, 160, 0)};
        std::copy(std::begin(colors), std::end(colors), m_defaultColors);
    }
    std::copy(std::begin(m_defaultColors), std::end(m_defaultColors), m_colors);
}

// A null colors means the dialog's own; otherwise the array must reach index 9, since slot + 6 is
// read for the four bases.
void CBaseColorDlg::ApplyColors(CBrickColors& display, const COLORREF* colors,
                                const std::function<std::string(int)>& channelLabel) const
{
    const COLORREF* source = colors ? colors : m_colors;
    display.bNoGradation = !m_bGradation;
    // One pixel is added to the row height and another for the gap: height 6 with spacing steps by
    // 8.
    display.nRowStep = m_nRowHeight + (m_bSpace ? 1 : 0) + 1;
    display.bSpaceBetweenRows = m_bSpace;
    for (int s = 0; s < 6; ++s) {
        int slot = s;
        // Except for type 1, colour follows the base letter: channel 0 labelled "G" takes slot 3,
        // so colors[1] gets source[3] and minColors[0] gets source[9]. An unknown label keeps the
        // channel's own slot.
        if (s < 4 && m_nApplicationType != 1 && channelLabel) {
            const std::string label = channelLabel(s);
            const int base = label.empty() ? -1 : BaseSlotOf(label[0]);
            if (base >= 0)
                slot = base;
        }
        display.colors[kSlotToBrick[s]] = source[slot];
        if (s < 4)
            display.minColors[s] = source[slot + 6];
    }
}

int CBaseColorDlg::GetTraceColorIndex(int channel, const std::string& label) const
{
    int slot = label.empty() ? channel : BaseSlotOf(label[0]);
    if (slot < 0)
        slot = channel;
    if (slot < 0 || slot >= 4)
        return channel;
    const int mapped = graphColorOf(m_colors[slot]);
    return mapped >= 0 ? mapped : channel;
}

void CBaseColorDlg::ToRecord(int* ints) const
{
    for (int i = 0; i < 4; ++i)
        ints[i] = m_nLineStyle[i];
    ints[4] = m_bGradation;
    ints[5] = m_bSpace;
    ints[6] = m_nRowHeight;
    // Three ints per slot from index 7 on; slot 9 ends at index 36.
    for (int s = 0; s < kSlots; ++s) {
        ints[7 + 3 * s] = GetRValue(m_colors[s]);
        ints[8 + 3 * s] = GetGValue(m_colors[s]);
        ints[9 + 3 * s] = GetBValue(m_colors[s]);
    }
}

// Stored numbers are clamped, so a hand-edited setting cannot put a style, height or colour part
// out of range.
void CBaseColorDlg::FromRecord(const int* ints)
{
    for (int i = 0; i < 4; ++i)
        m_nLineStyle[i] = clampTo(ints[i], 0, 4);
    m_bGradation = ints[4] != 0;
    m_bSpace = ints[5] != 0;
    m_nRowHeight = clampTo(ints[6], 0, 6);
    for (int s = 0; s < kSlots; ++s)
        m_colors[s] = RGB(clampTo(ints[7 + 3 * s], 0, 255), clampTo(ints[8 + 3 * s], 0, 255),
                          clampTo(ints[9 + 3 * s], 0, 255));
}
