// graphs/SlopeIntegFields.h -- the slope integration parameters as the peak finder pane shows and
// reads them: texts of its edits to and from a CSlopeInteg record, with each refused field's message.
#pragma once

#include <plotkit/SlopeInteg.h>

#include <string>
#include <vector>

namespace blotara {

/// The pane's fields. Empty texts show a value the pane leaves blank (no noise, no area limit).
struct SlopeIntegTexts {
    std::string noise;
    std::string sensitivity;
    std::string minArea;
    std::string maxArea;
    std::string kernel;
    bool autoNoise = true;
    int baseline = 0; // index into CSlopeInteg::m_DefBaseline
};

enum class SlopeField { Noise, Kernel, Sensitivity, MinArea, MaxArea };

struct SlopeRefusal {
    SlopeField field;
    const char* message;
};

/// The texts of `params`. A sensitivity of 0 or less is first made 1 in the record.
SlopeIntegTexts showSlopeInteg(CSlopeInteg& params);

/// Reads every field into `params`; a refused field keeps its old value and is listed, in the
/// pane's reading order. Text that does not start with a number reads as 0. Noise is read only
/// when auto noise is off.
std::vector<SlopeRefusal> readSlopeInteg(const SlopeIntegTexts& texts, CSlopeInteg& params);

} // namespace blotara
