// PluginSamples.h -- the per-sample state behind the plug-in's exports and the order of its
// procedures.
#pragma once

#include <callplug/CalledBaseRecords.h>
#include <callplug/adapter/ZQCapSequen.h>

#include <array>
#include <memory>
#include <vector>

namespace callplug {

/// The separation matrix a sample used, as four rows of four floats at fixed addresses.
struct UsedMatrix {
    std::array<float, 16> values{};
    std::array<float*, 4> rows{values.data(), values.data() + 4, values.data() + 8, values.data() + 12};
    UsedMatrix() = default;
    UsedMatrix(const UsedMatrix&) = delete;
    UsedMatrix& operator=(const UsedMatrix&) = delete;
};

/// What the plug-in keeps for one sample between calls.
struct PluginSample {
    char baseOrder[5] = {};
    float quality = 0.0f;
    float rate = 0.0f;
    std::unique_ptr<ZQCapSequen> well;
    double** peeked = nullptr;
    CalledBaseRecords report;
    std::unique_ptr<UsedMatrix> usedSSM;
    int nextStep = 0;
};

/// The samples of one batch and the step machine over their procedures. Every operation on a sample
/// index outside 0..count-1, or on a sample without a well, does nothing and answers 0 or null.
class PluginSamples {
public:
    static constexpr int kNumProcedures = 6;

    /// Drops every sample, then makes n fresh ones (none for n below 1).
    void reset(int n);
    /// Drops every sample.
    void clear() { m_samples.clear(); }
    int count() const { return static_cast<int>(m_samples.size()); }

    /// The sample s, or null outside 0..count-1.
    PluginSample* sample(int s);
    /// The sample s when it has a well, else null.
    PluginSample* withWell(int s);

    /// A new well over the caller's channel arrays, used in place. Four channels, at least one scan,
    /// a positive finite rate and non-null arrays make a well; anything else leaves the sample
    /// without one, so that every later call for it is refused. The step returns to 0 either way.
    void setRawData(int s, double** channels, int numChnls, int numScans, float rate, const char* baseOrder);
    /// Sets the well's signal range; 1, or 0 (nothing changed) for a range outside the scans or
    /// reversed, which would send every procedure outside the arrays.
    int setSignalRange(int s, int start, int end);
    /// Runs procedure p when it is the sample's next; 1 on success.
    unsigned char execute(int s, int p);

private:
    std::vector<PluginSample> m_samples;
};

/// Runs procedure p (0..5) on a well; false when it failed. usedRows receives the matrix that
/// procedure 1 applied; quality receives procedure 5's overall quality.
bool runProcedure(ZQCapSequen& well, int p, float** usedRows, double& quality);

} // namespace callplug
