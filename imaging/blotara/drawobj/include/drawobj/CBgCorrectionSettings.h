// drawobj/CBgCorrectionSettings.h -- the background-correction settings an object is quantified
// with: a method, the name of a background object or template, and a value.
#pragma once

#include <string>

class CBgCorrectionSettings {
public:
    /// Method codes.
    enum Method : int {
        kNone = 0,
        kHistogramPeak = 1,
        kObjectAverage = 2,
        kLinearRegression = 3,
        kLocalMedian = 4,
        kLocalAverage = 5,
    };

    /// A new record means no background correction.
    CBgCorrectionSettings() = default;
    CBgCorrectionSettings(const CBgCorrectionSettings&) = default;
    CBgCorrectionSettings& operator=(const CBgCorrectionSettings&) = default;
    virtual ~CBgCorrectionSettings() = default;

    /// Copies method, name and value.
    void assign(const CBgCorrectionSettings& other) { *this = other; }
    bool operator==(const CBgCorrectionSettings&) const = default;

    int method = kNone;
    /// The background object's name (object average) or the template's.
    std::string name;
    double value = 0.0;
};
