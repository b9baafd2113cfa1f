// SlopeIntegFields.cpp -- formatting and checking the peak finder's fields.
#include "graphs/SlopeIntegFields.h"

#include <charconv>
#include <limits>
#include <locale>
#include <sstream>

namespace blotara {

namespace {

// Stream formatting in the classic locale, as the record's numbers are written everywhere else.
std::string formatted(double value, bool fixed, int precision)
{
    std::ostringstream out;
    out.imbue(std::locale::classic());
    if (fixed)
        out.setf(std::ios::fixed, std::ios::floatfield);
    // Without the fixed flag the precision counts significant digits, with it the decimals: at
    // precision 4, 12.3456 gives "12.35" unfixed and "12.3456" fixed.
    out.precision(precision);
    out << value;
    return out.str();
}

// The number at the start of `text` (leading blanks and one sign skipped); 0 when none. A number
// too large for a double reads as infinite, so the range checks refuse it.
double leadingNumber(const std::string& text)
{
    std::size_t at = text.find_first_not_of(" \t");
    if (at == std::string::npos)
        return 0.0;
    double sign = 1.0;
    if (text[at] == '+' || text[at] == '-') {
        sign = text[at] == '-' ? -1.0 : 1.0;
        // from_chars accepts a minus but no plus, so the sign is taken off here and multiplied
        // back in at the end.
        ++at;
    }
    double value = 0.0;
    const auto [end, error] = std::from_chars(text.data() + at, text.data() + text.size(), value);
    if (error == std::errc::result_out_of_range)
        return sign * std::numeric_limits<double>::infinity();
    if (error != std::errc())
        return 0.0;
    return sign * value;
}

constexpr double kLargest = std::numeric_limits<double>::max();

bool belowLargest(double value)
{
    // Both comparisons are false for NaN, so it is refused along with infinity, negatives and the
    // largest double itself.
    return value >= 0.0 && value < kLargest;
}

} // namespace

// Fills the pane's texts from the record. The record is not const because a sensitivity of zero or
// less is replaced by 1 in the record itself, not just in the text.
SlopeIntegTexts showSlopeInteg(CSlopeInteg& params)
{
    SlopeIntegTexts t;
    t.noise = params.dGetNoise() >= 0.0 ? formatted(params.dGetNoise(), false, 4) : std::string();
    t.autoNoise = params.bGetAutoNoise() != 0;
    if (params.dGetSensitivity() <= 0.0)
        params.vSetSensitivity(1.0);
    const double sensitivity = params.dGetSensitivity();
    // Sensitivities from 1 up show as whole numbers, smaller ones with three decimals: 12 gives
    // "12", 0.25 gives "0.250".
    t.sensitivity = formatted(sensitivity, true, sensitivity >= 1.0 ? 0 : 3);
    // An area of 0 shows as an empty field, and readSlopeInteg reads an empty field back as 0.
    t.minArea = params.dGetMinArea() > 0.0 ? formatted(params.dGetMinArea(), true, 4) : std::string();
    t.maxArea = params.dGetMaxArea() > 0.0 ? formatted(params.dGetMaxArea(), true, 4) : std::string();
    t.kernel = std::to_string(params.iGetKernel());
    t.baseline = params.iGetBaselineType();
    return t;
}

// Judges each field on its own: an accepted value is stored even when others are refused, and a
// refused one leaves the record's old value. The refusals come back in the order of the checks; an
// empty list means that all were accepted.
std::vector<SlopeRefusal> readSlopeInteg(const SlopeIntegTexts& texts, CSlopeInteg& params)
{
    std::vector<SlopeRefusal> refused;
    params.vSetAutoNoise(texts.autoNoise ? 1 : 0);
    params.vSetBaselineType(texts.baseline);
    // With automatic noise the noise text is not read, so it can't cause a refusal and the
    // record's noise stays as it was.
    if (!texts.autoNoise) {
        const double noise = leadingNumber(texts.noise);
        if (belowLargest(noise))
            params.vSetNoise(noise);
        else
            refused.push_back({SlopeField::Noise, "Noise value out of range"});
    }
    const double kernel = leadingNumber(texts.kernel);
    // The range is checked before the cast because converting a double that doesn't fit an int is
    // undefined. Fractions are cut off, so 3.7 stores 3, while 0.9 or an empty field is refused.
    if (kernel >= 1.0 && kernel <= std::numeric_limits<int>::max())
        params.vSetKernel(static_cast<int>(kernel));
    else
        refused.push_back({SlopeField::Kernel, "Kernel value out of range"});
    const double sensitivity = leadingNumber(texts.sensitivity);
    // Both limits are exclusive: 0.001 and 1000 are themselves refused.
    if (sensitivity > 0.001 && sensitivity < 1000.0)
        params.vSetSensitivity(sensitivity);
    else
        refused.push_back(
            {SlopeField::Sensitivity, "Please enter a value between 0.001 and 1000 for Sensitivity"});
    const double minArea = leadingNumber(texts.minArea);
    if (belowLargest(minArea))
        params.vSetMinArea(minArea);
    else
        refused.push_back({SlopeField::MinArea, "Minimum area value out of range"});
    const double maxArea = leadingNumber(texts.maxArea);
    if (belowLargest(maxArea))
        params.vSetMaxArea(maxArea);
    else
        refused.push_back({SlopeField::MaxArea, "Maximum area value out of range"});
    return refused;
}

} // namespace blotara
