// ColorMapper.cpp -- palettes, contrast curves, value conversions and rendering of the colour mapping.
#include "display/ColorMapper.h"

#include <imag/DiscardImage.h>
#include <imag/Img.h>

#include <ui/MessageBox.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace blotara {
namespace {

// One corner of a component's curve. Entries in a table must rise strictly, because interpolate
// divides by their difference, and must run from 0 to 255 to fill the whole result.
struct Knot {
    int entry;
    int value;
};

// The spectrum palette, one piecewise-linear table per component.
constexpr Knot kSpectrumRed[] = {{0, 0},     {128, 0},   {143, 150}, {144, 161}, {145, 162},
                                 {146, 164}, {147, 168}, {150, 174}, {151, 178}, {154, 184},
                                 {155, 188}, {163, 204}, {164, 208}, {182, 244}, {183, 248},
                                 {190, 255}, {231, 255}, {232, 244}, {235, 232}, {239, 200},
                                 {240, 200}, {244, 232}, {247, 244}, {250, 250}, {255, 255}};
constexpr Knot kSpectrumGreen[] = {
    {0, 0},     {23, 0},    {60, 74},   {61, 78},   {79, 114},  {80, 118},  {95, 148},  {96, 154},
    {110, 210}, {111, 212}, {116, 232}, {117, 238}, {119, 246}, {121, 250}, {126, 255}, {133, 255},
    {144, 244}, {160, 212}, {183, 120}, {197, 92},  {198, 80},  {199, 78},  {204, 58},  {205, 52},
    {214, 16},  {215, 14},  {216, 0},   {227, 0},   {228, 8},   {237, 152}, {238, 158}, {239, 184},
    {240, 200}, {244, 232}, {247, 244}, {250, 250}, {255, 255}};
constexpr Knot kSpectrumBlue[] = {{0, 0},     {1, 10},    {5, 70},    {7, 90},    {8, 102},
                                  {9, 108},   {43, 244},  {54, 255},  {103, 255}, {110, 248},
                                  {111, 246}, {112, 240}, {127, 180}, {144, 10},  {146, 0},
                                  {215, 0},   {244, 232}, {247, 244}, {250, 250}, {255, 255}};

// Both ends of a section are written, so an inner knot is set twice with the same value. Division
// truncates: between red knots 128, 0 and 143, 150, entry 130 gets 150 * 2 / 15 = 20.
std::array<int, 256> interpolate(std::span<const Knot> knots)
{
    std::array<int, 256> out{};
    for (std::size_t k = 0; k + 1 < knots.size(); ++k) {
        const Knot a = knots[k];
        const Knot b = knots[k + 1];
        for (int i = a.entry; i <= b.entry; ++i)
            out[static_cast<std::size_t>(i)] =
                a.value + (b.value - a.value) * (i - a.entry) / (b.entry - a.entry);
    }
    return out;
}

// The fixed-point contrast curve: 1024 is 1.0, every division truncates toward zero. Products are
// formed in 64 bits; for every bend the sliders and the stored values allow they agree with 32 bits.
using Fx = std::int64_t;

// Entry i holds 1024 * log10(i), rounded down, and is built on first use. Entry 0 stays 0. The
// size is 258 because fxLog, with a whole part of up to 256, also reads the entry after it.
const std::array<Fx, 258>& logTable()
{
    static const std::array<Fx, 258> table = [] {
        std::array<Fx, 258> t{};
        for (int i = 1; i < 258; ++i)
            t[static_cast<std::size_t>(i)] =
                static_cast<Fx>(std::floor(1024.0 * std::log10(static_cast<double>(i))));
        // The floating-point floor falls one short of the table's values at these entries.
        t[69] = 1883;
        t[170] = 2284;
        t[186] = 2324;
        t[195] = 2345;
        t[235] = 2428;
        return t;
    }();
    return table;
}

// Linear interpolation between whole-number logarithms. 2.5 is 2560, so i = 2 and f = 512, which
// gives 308 + 180 * 512 / 1024 = 398. Inputs below 1.0, or from 257.0 upward, return 0, so zero is
// treated like one.
Fx fxLog(Fx x)
{
    const Fx i = x / 1024;
    if (i < 1 || i > 256)
        return 0;
    const Fx f = x % 1024;
    const auto& t = logTable();
    return t[static_cast<std::size_t>(i)] +
           (t[static_cast<std::size_t>(i + 1)] - t[static_cast<std::size_t>(i)]) * f / 1024;
}

// Splits x into a whole power n and a fraction f. The polynomial p approximates the square root of
// 10^f and is then squared, and w supplies the power of ten. An input of 1024 gives n = 1, f = 0
// and the result 10240, which is 10.0.
Fx fxExp10(Fx x)
{
    // Division truncates toward zero, so for a negative x both n and f are zero or negative.
    const Fx n = x / 1024;
    const Fx f = x - 1024 * n;
    const Fx f2 = f * f / 1024;
    const Fx f3 = f2 * f / 1024;
    const Fx f4 = f3 * f / 1024;
    const Fx p = 1024 + 1178 * f / 1024 + 694 * f2 / 1024 + 213 * f3 / 1024 + 130 * f4 / 1024;
    const Fx q = p * p / 1024;
    Fx w = 1024;
    // Past 10^12 the result means nothing for a 256-entry table; stop before 64 bits overflow.
    for (Fx k = 0; k < n && k < 12; ++k)
        w *= 10;
    // Each division drops the remainder: 1024, 102, 10, 1, 0. From n = -4 downward the result is
    // therefore 0, and the loop ends early.
    for (Fx k = 0; k < -n && w != 0; ++k)
        w /= 10;
    return w * q / 1024;
}

// Limits the value before narrowing; a plain cast would wrap 256 round to 0.
std::uint8_t limitEntry(Fx v)
{
    return static_cast<std::uint8_t>(v >= 255 ? 255 : (v <= 0 ? 0 : v));
}

// Fills all 256 entries by blending a power curve with its mirror image. bend must lie in -256 to
// 255: at 256, lp would equal l and the division for s would be by zero. BuildCurveTable sees to
// that.
void buildLogCurve(std::uint8_t* table, int bend, int bright)
{
    // The bend is split into two magnitudes, of which at most one is not zero.
    const Fx pos = bend > 0 ? bend : 0;
    const Fx neg = bend > 0 ? 0 : -static_cast<Fx>(bend);
    const Fx l = fxLog(256 * 1024);
    const Fx lp = fxLog(pos * 1024);
    const Fx ln = fxLog(neg * 1024);
    // s is the slope in the logarithmic domain. Bend 0 gives 1024, a factor of one; bend 100 gives
    // 2466 * 1024 / 418 = 6041. Bend -256 makes ln equal to l and s zero, and s is a divisor in
    // the loop, hence the minimum of 1.
    Fx s = (l - ln) * 1024 / (l - lp);
    if (s == 0)
        s = 1;
    // The offset holds the top end in place: l * s / 1024 + o comes back to about l for any slope.
    const Fx o = (1024 - s) * l / 1024;
    Fx wl = 0;
    Fx we = 0;
    const auto absd = [](Fx v) { return v < 0 ? -v : v; };
    // wl weights the direct curve and we the mirrored one, together about 1024. Bend 0 gives 512 +
    // 512 and no mirrored part; bend 200 gives wl = 648 and we = 375. The mirrored curve only
    // enters once a magnitude passes 127.
    if (neg <= 127)
        wl += (128 - neg) * 1024 / (absd(pos - 127) - neg + 129);
    else
        we += (neg - 126) * 1024 / (neg + absd(pos - 127) - 125);
    if (pos <= 127)
        wl += (128 - pos) * 1024 / (absd(neg - 127) - pos + 129);
    else
        we += (pos - 126) * 1024 / (pos + absd(neg - 127) - 125);
    for (Fx i = 0; i < 255; ++i) {
        // The inverse mapping applied to 255 - i; the next line subtracts it from 255, which turns
        // the curve about the centre of the table.
        const Fx t1 = fxExp10((fxLog((255 - i) * 1024) - o) * 1024 / s);
        const Fx e = (255 * 1024 - t1) * we / 1024 / 1024;
        const Fx t2 = fxExp10(fxLog(i * 1024) * s / 1024 + o);
        // One division by 1024 removes the weight's scale, the other the fixed point of t2.
        const Fx g = t2 * wl / 1024 / 1024;
        table[i] = limitEntry(g + e - bright);
    }
    // Set directly, so the last entry is exactly 255 less bright, whatever the bend. bright is
    // subtracted, so positive values darken.
    table[255] = limitEntry(255 - static_cast<Fx>(bright));
}

void buildSigmoidalCurve(std::uint8_t* table, int bend, int bright)
{
    // The steepness grows with bend: 0 gives about 10 and 100 about 20. At -100 it is 0 and, with
    // bright 0, all entries become 128; below -100 the curve falls instead of rising.
    const double k = (bend + 100) * static_cast<double>(0.1F);
    for (int i = 0; i < 256; ++i) {
        double v = 255.0 / (1.0 + std::exp((0.5 - i / 256.0) * k)) - bright + 0.5;
        // Limited after the rounding half is added, so 255.5 cannot reach the narrowing cast.
        v = std::clamp(v, 0.0, 255.0);
        table[i] = static_cast<std::uint8_t>(v);
    }
}

} // namespace

// Entry i normally has brightness i in the chosen components. An unknown slot returns a palette of
// zeros, not an error.
Palette BuiltInPalette(int slot)
{
    Palette p{};
    switch (slot) {
    case kPaletteRed:
        for (int i = 0; i < 256; ++i)
            p[static_cast<std::size_t>(i)] = MakeEntry(i, 0, 0);
        break;
    case kPaletteGreen:
        for (int i = 0; i < 256; ++i)
            p[static_cast<std::size_t>(i)] = MakeEntry(0, i, 0);
        break;
    case kPaletteBlue:
        for (int i = 0; i < 256; ++i)
            p[static_cast<std::size_t>(i)] = MakeEntry(0, 0, i);
        break;
    case kPaletteGrey:
        for (int i = 0; i < 256; ++i)
            p[static_cast<std::size_t>(i)] = MakeEntry(i, i, i);
        break;
    case kPaletteInvertedGrey:
        for (int i = 0; i < 256; ++i)
            p[static_cast<std::size_t>(i)] = MakeEntry(255 - i, 255 - i, 255 - i);
        break;
    case kPaletteYellow:
        for (int i = 0; i < 256; ++i)
            p[static_cast<std::size_t>(i)] = MakeEntry(i, i, 0);
        break;
    // From entry 240 the three components agree, so the colours run into light grey and end in
    // white at 255.
    case kPaletteSpectrum: {
        const auto r = interpolate(kSpectrumRed);
        const auto g = interpolate(kSpectrumGreen);
        const auto b = interpolate(kSpectrumBlue);
        for (std::size_t i = 0; i < 256; ++i)
            p[i] = MakeEntry(r[i], g[i], b[i]);
        break;
    }
    default:
        break;
    }
    return p;
}

// Builds the committed palettes and channel choices first, then copies them, so the working set
// starts out equal. The count is limited to 0 to kMapperChannels.
ZQColorMapper::ZQColorMapper(int channelCount) : m_channels(std::clamp(channelCount, 0, kMapperChannels))
{
    for (int s = 0; s <= kPaletteSpectrum; ++s)
        m_committed[static_cast<std::size_t>(s)] = BuiltInPalette(s);
    // One row per channel count. The slots used within a row differ, as ApplyColorMap refuses two
    // channels with the same one; the trailing zeros fill unused places.
    static constexpr int kDefaults[4][4] = {{kPaletteInvertedGrey, 0, 0, 0},
                                            {kPaletteGreen, kPaletteRed, 0, 0},
                                            {kPaletteBlue, kPaletteGreen, kPaletteRed, 0},
                                            {kPaletteBlue, kPaletteGreen, kPaletteYellow, kPaletteRed}};
    // Without channels the row index would be -1.
    if (m_channels > 0)
        for (int c = 0; c < kMapperChannels; ++c)
            m_committedIndex[static_cast<std::size_t>(c)] = kDefaults[m_channels - 1][c];
    for (int c = 0; c < m_channels; ++c)
        m_curveOn[static_cast<std::size_t>(c)] = 1;
    CopyPalettes(true);
}

// Writes 256 bytes to table. A null table or a mode other than 0 and 1 leaves everything
// untouched. A bend beyond 256 either way counts as 0 and is not cut to the limit, so 300 gives
// the neutral curve.
void ZQColorMapper::BuildCurveTable(std::uint8_t* table, int bend, int bright, int mode)
{
    if (table == nullptr || (mode != 0 && mode != 1))
        return;
    if (bend > 256 || bend < -256)
        bend = 0;
    // 256 is a permitted setting, but the logarithmic curve would divide by zero there.
    if (bend == 256)
        bend = 255;
    if (mode == 0)
        buildLogCurve(table, bend, bright);
    else
        buildSigmoidalCurve(table, bend, bright);
}

// true throws away working changes, false makes them permanent. Palettes and channel choices
// travel together so that an index never goes with the other set.
void ZQColorMapper::CopyPalettes(bool toWorking)
{
    if (toWorking) {
        m_working = m_committed;
        m_workingIndex = m_committedIndex;
    } else {
        m_committed = m_working;
        m_committedIndex = m_workingIndex;
    }
}

void ZQColorMapper::SetRange(int c, int low, int high)
{
    m_low[static_cast<std::size_t>(clampChannel(c))] = low;
    m_high[static_cast<std::size_t>(clampChannel(c))] = high;
}

// Keeps the settings as given and rebuilds the table at once. BuildCurveTable corrects only its
// own copy of bend, and with an unknown mode the table keeps its previous contents.
void ZQColorMapper::SetCurve(int c, int bend, int bright, int mode)
{
    const auto i = static_cast<std::size_t>(clampChannel(c));
    m_bend[i] = bend;
    m_bright[i] = bright;
    m_mode[i] = mode;
    BuildCurveTable(m_curves[i].data(), bend, bright, mode);
}

// Takes range and curve from each channel's image header. Channels without an image keep their
// present settings. Clearing s_writeFailed lets ApplyColorMap try writing again.
void ZQColorMapper::LoadSettings(ImgDoc& doc)
{
    s_writeFailed = false;
    const int n = std::min(doc.GetSize(), kMapperChannels);
    for (int c = 0; c < n; ++c) {
        Img* image = doc.GetAt(c);
        if (image == nullptr)
            continue;
        ImgInfo r;
        image->getImgInfo(r);
        const std::uint32_t slots = colorTableSlots(r);
        // The places the image library keeps the range and curve words at.
        const int high = slots > 6 ? r.colorTable[slots - 3] : r.colorTable[slots - 2];
        // With 10 slots low is word 2 and high word 7; with 6 slots they are words 1 and 4.
        const int low = slots > 6 ? r.colorTable[2] : r.colorTable[1];
        int bend = 0, bright = 0, mode = 0;
        // Curve words are taken only for counts of 7 to 17; otherwise bend, bright and mode stay
        // 0.
        if (r.colorTableCount > 6 && r.colorTableCount <= 17) {
            // The words are unsigned, and the cast recovers the sign: 65436 becomes -100.
            bend = static_cast<std::int16_t>(r.colorTable[3]);
            bright = static_cast<std::int16_t>(r.colorTable[4]);
            mode = static_cast<std::int16_t>(r.colorTable[5]);
        }
        // A bad value falls back to neutral here as well, since SetCurve would otherwise store it
        // unchanged.
        if (bend > 256 || bend < -256)
            bend = 0;
        if (bright > 256 || bright < -256)
            bright = 0;
        if (mode != 0 && mode != 1)
            mode = 0;
        SetRange(c, low, high);
        SetCurve(c, bend, bright, mode);
    }
    CopyPalettes(true);
}

// The duplicate check comes before any change, so a refusal leaves headers, displays and palettes
// as they were. After that each channel's header, stored map and display are updated, and the
// palettes are committed before the views redraw.
bool ZQColorMapper::ApplyColorMap(ImgDoc& doc)
{
    const int n = std::min(doc.GetSize(), kMapperChannels);
    for (int a = 0; a < n; ++a)
        for (int b = a + 1; b < n; ++b)
            if (WorkingIndex(a) == WorkingIndex(b)) {
                AfxMessageBox("At least two channels have the same color!\nCan not do apply!",
                              MB_ICONEXCLAMATION);
                return false;
            }
    auto& display = *doc.pGetDiscImage();
    for (int c = 0; c < n; ++c) {
        const auto i = static_cast<std::size_t>(c);
        Img* image = doc.GetAt(c);
        if (image == nullptr)
            continue;
        ImgInfo r;
        image->getImgInfo(r);
        const std::uint32_t slots = colorTableSlots(r);
        const auto low = static_cast<std::uint16_t>(m_low[i]);
        const auto high = static_cast<std::uint16_t>(m_high[i]);
        // The range is written in both places, so LoadSettings finds it whichever pair it reads.
        // With 10 slots these are words 1 and 2 for low, 7 and 8 for high.
        r.colorTable[1] = r.colorTable[2] = low;
        r.colorTable[slots - 3] = r.colorTable[slots - 2] = high;
        if (slots > 6) {
            r.colorTable[3] = static_cast<std::uint16_t>(m_bend[i]);
            r.colorTable[4] = static_cast<std::uint16_t>(m_bright[i]);
            r.colorTable[5] = static_cast<std::uint16_t>(m_mode[i]);
        }
        image->setImgInfo(r);
        // After one failed write, further channels and later calls skip writeColorMap until
        // LoadSettings clears the flag. The header and the display are still updated.
        if (!s_writeFailed && image->writeColorMap(low, high, 0, static_cast<std::uint16_t>(m_bend[i]),
                                                   static_cast<std::uint16_t>(m_bright[i]),
                                                   static_cast<std::uint16_t>(m_mode[i])) == 0)
            s_writeFailed = true;
        // The display list may be shorter than the document or have empty places.
        if (i < display.size() && display[i]) {
            // A range of one value has no display mapping; the image library needs two.
            if (m_high[i] != m_low[i])
                display[i]->vSetHighLowValue(m_high[i], m_low[i]);
            display[i]->SetSigmoidal(m_curveOn[i]);
            display[i]->SetLookupTable(m_curves[i].data());
            // Comes last, so the reload follows the new range and lookup table.
            display[i]->vReload();
        }
    }
    CopyPalettes(false);
    doc.UpdateAllViews(nullptr, 0, nullptr);
    return true;
}

// Works on the inverted grey working palette, at the first and last output of each channel's
// curve. Those entries are set back to plain grey, then marked blue for the low end and red for
// the high end if overlay is on. If both ends give the same entry, red wins.
void ZQColorMapper::UpdateOverlayMarks(bool invertMode, bool overlay)
{
    Palette& marks = m_working[kPaletteInvertedGrey];
    for (int c = 0; c < m_channels; ++c) {
        const CurveTable& t = m_curves[static_cast<std::size_t>(c)];
        for (std::uint8_t e : {t[0], t[255]})
            marks[e] = invertMode ? MakeEntry(e, e, e) : MakeEntry(255 - e, 255 - e, 255 - e);
        if (overlay) {
            marks[t[0]] = MakeEntry(0, 0, 255);
            marks[t[255]] = MakeEntry(255, 0, 0);
        }
    }
}

// Touches the working set alone, so a second call undoes it and CopyPalettes(true) discards it.
void ZQColorMapper::InvertPalettes()
{
    for (int s = 0; s <= kPaletteSpectrum; ++s)
        std::reverse(m_working[static_cast<std::size_t>(s)].begin(),
                     m_working[static_cast<std::size_t>(s)].end());
}

// For fileTag 2 the position is squared before scaling: position 100 at 1/4 gives 10000 * 0.25 =
// 2500. A zero denominator gives 0.
double ZQColorMapper::PositionToValue(int position, int fileTag, std::uint32_t numerator,
                                      std::uint32_t denominator)
{
    const double p = static_cast<double>(position);
    const double scale = denominator == 0 ? 0.0 : static_cast<double>(numerator) / denominator;
    return (fileTag == 2 ? p * p : p) * scale;
}

// The reverse of PositionToValue: 2500 at 1/4 with fileTag 2 gives sqrt(10000) = 100. A zero
// numerator is refused too, since the scale is a divisor here.
int ZQColorMapper::ValueToPosition(double value, int fileTag, std::uint32_t numerator,
                                   std::uint32_t denominator)
{
    if (denominator == 0 || numerator == 0)
        return 0;
    double w = value / (static_cast<double>(numerator) / denominator);
    // Negative values become 0 before the square root, which would otherwise give NaN.
    if (fileTag == 2)
        w = w > 0.0 ? std::sqrt(w) : 0.0;
    if (!std::isfinite(w))
        return 0;
    // Adding a half before truncating rounds positive values to the nearest. Limiting the result
    // before the integer cast keeps a huge value within 64 bits.
    const double t = std::trunc(w + 0.5);
    // The position is an unsigned 16-bit number: the low 16 bits of the truncated value.
    const auto wide = static_cast<std::int64_t>(std::clamp(t, -9.0e15, 9.0e15));
    // Values beyond the range wrap round: 65536 becomes 0, and -2 becomes 65534.
    return static_cast<int>(static_cast<std::uint16_t>(wide & 0xFFFF));
}

// Clears the target to black, then either adds up the shown channels in their palette colours or
// draws one channel in inverted grey. Only a negative size or a short buffer returns false; a
// channel that cannot be read just stays black.
bool ZQColorMapper::RenderImage(std::span<std::uint32_t> out, int x, int y, int width, int height,
                                std::span<DataSource* const> sources, const ChannelShownSource& doc,
                                bool composite, int channel) const
{
    if (width < 0 || height < 0)
        return false;
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    if (out.size() < count)
        return false;
    std::fill(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(count), 0U);
    if (count == 0)
        return true;
    std::vector<std::uint8_t> scratch(count);
    CRect rect(x, y, x + width, y + height);
    // scratch holds one byte per pixel, so sources with wider samples are turned down. Each source
    // gets its own copy of the rectangle, so a change to it cannot reach the next channel.
    auto read = [&](DataSource* src) {
        if (src == nullptr || src->sGetDataLength() != 1)
            return false;
        CRect r = rect;
        src->vGetData(scratch.data(), r);
        return true;
    };
    if (composite) {
        const int n = std::min({doc.ChannelCount(), static_cast<int>(sources.size()), kMapperChannels});
        for (int c = 0; c < n; ++c) {
            if (!doc.IsChannelShown(c) || !read(sources[static_cast<std::size_t>(c)]))
                continue;
            const Palette& pal = ChannelPalette(c);
            for (std::size_t i = 0; i < count; ++i) {
                const std::uint32_t e = pal[scratch[i]];
                const std::uint32_t o = out[i];
                // Each component is added separately and stops at 255: 200 + 100 gives 255 and no
                // carry into its neighbour.
                const std::uint32_t b = std::min<std::uint32_t>((o & 0xFF) + (e & 0xFF), 255);
                const std::uint32_t g = std::min<std::uint32_t>((o >> 8 & 0xFF) + (e >> 8 & 0xFF), 255);
                const std::uint32_t r = std::min<std::uint32_t>((o >> 16 & 0xFF) + (e >> 16 & 0xFF), 255);
                out[i] = r << 16 | g << 8 | b;
            }
        }
    } else if (channel >= 0 && static_cast<std::size_t>(channel) < sources.size() &&
               read(sources[static_cast<std::size_t>(channel)])) {
        for (std::size_t i = 0; i < count; ++i) {
            // Sample 0 is drawn white and 255 black. Palettes and IsChannelShown play no part in
            // this branch.
            const std::uint32_t v = 255U - scratch[i];
            out[i] = v << 16 | v << 8 | v;
        }
    }
    return true;
}

} // namespace blotara
