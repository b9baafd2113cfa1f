// quant/SpotFinderParameters.h -- the spot finder pane's parameters without its window: reading
// them from the controls with their range checks, the reset values, the kernel lists and the
// default and opened templates.
#pragma once

#include "quant/CVQParameters.h"

#include <drawobj/CBgCorrectionSettings.h>

#include <array>
#include <string>

namespace spotfinder {

/// The smoothing kernels; entry i is a kernel of 2i + 3 pixels.
inline constexpr std::array<const char*, 6> kSmoothKernels = {"3 x 3", "5 x 5",   "7 x 7",
                                                              "9 x 9", "11 x 11", "13 x 13"};
/// The edge kernels "inner x outer", in the text order the list shows and indexes them.
inline constexpr std::array<const char*, 13> kEdgeKernels = {
    "11 x 15", "11 x 17", "13 x 17", "13 x 19", "15 x 19", "17 x 21", "5 x 11",
    "5 x 13",  "7 x 11",  "7 x 13",  "7 x 15",  "9 x 15",  "9 x 17"};
/// The one algorithm the list offers.
inline constexpr const char* kIntensityThreshold = "Intensity Threshold";

inline constexpr const char* kUnrecognizableTemplate = "Unrecognizable Volume Quantitation Template!";
inline constexpr const char* kNoSpotsFound = "No Spots Found.";
inline constexpr const char* kOneFailed =
    "The object selected did not find spots.  Do you still want to generate a report";
inline constexpr const char* kSomeFailed =
    "Some objects selected did not find spots.  Do you still want to generate a report";

/// What the pane's controls hold when the parameters are read. Integer edits come read as a dialog
/// reads a signed integer; a list without a selection gives -1.
struct Controls {
    std::string caption; ///< the template frame's caption
    int algorithm = 0;
    int edgeKernel = -1;
    int viewEdgeImage = 0;
    std::string thresholdText;
    int thresholdInt = 0; ///< the Threshold edit read as an integer (the edge threshold)
    int minArea = 0;
    int times = 0;
    int smoothKernel = -1;
};

/// Reads every control into `p`. Each value out of range keeps the old one and shows its message
/// (stop icon), in the order threshold, minimum area, repetitions; answers false when any was.
bool readParameters(const Controls& controls, CVQParameters& p);

/// The threshold edit as a number: the leading decimal part of its first 31 characters, 0 without.
double readThreshold(const std::string& text);
/// The threshold as the edit shows it ("%-12.3lf").
std::string formatThreshold(double threshold);
/// The two numbers of an edge-kernel entry "inner x outer"; false when the text holds no 'x'.
bool splitKernelEntry(const std::string& entry, int& inner, int& outer);
/// The range messages, label and value first, then both limits.
std::string rangeMessage(const char* label, double value, double low, double high);
std::string rangeMessage(const char* label, int value, int low, int high);

/// The values the pane falls back on when no template can be loaded (name and edge-kernel choice
/// stay).
void applyResetValues(CVQParameters& p);
/// Loads the template at `path` into `p` (numbers only; its background entries are not taken);
/// a template without a smoothing kernel gives the reset values.
void loadTemplate(const std::string& path, CVQParameters& p, const CBgCorrectionSettings& background);
/// The default template `path` (cut to 256 characters): loaded when it ends in ".tpv" exactly and
/// can be opened, and then the template path; otherwise the reset values and an empty path.
std::string loadDefaultTemplate(const std::string& path, CVQParameters& p,
                                const CBgCorrectionSettings& background);
/// Open takes only a path whose last three characters are "tpv" exactly.
bool isTemplateFileName(const std::string& path);
/// The file-name part of a path, as the frame's caption shows it.
std::string fileNamePart(const std::string& path);

} // namespace spotfinder
