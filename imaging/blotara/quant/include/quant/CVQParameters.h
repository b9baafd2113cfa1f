// quant/CVQParameters.h -- the spot finder's parameter record and the quantitation template file
// (.tpv) that saves it with the spot finder's background settings.
#pragma once

#include <drawobj/CBgCorrectionSettings.h>
#include <ui/Object.h>

#include <cstdint>
#include <string>

class CVQParameters : public CObject {
public:
    /// The default record (setDefaults).
    CVQParameters() { setDefaults(); }
    /// Every field but the name, which starts empty.
    CVQParameters(const CVQParameters& other);
    CVQParameters& operator=(const CVQParameters&) = default;
    ~CVQParameters() override = default;

    void setDefaults();
    /// The numeric parameters, minArea through edgeKernelIndex; name and rect stay.
    void vCopyValues(const CVQParameters& other);

    static constexpr int kThreshold = 0;
    static constexpr int kEdgeOperator = 1;
    /// Any algorithm code but 0 means the edge operator (a pane stores -1 for it).
    bool usesEdgeOperator() const { return algorithm != kThreshold; }

    std::string name;
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;
    std::int32_t minArea = 200;
    std::int32_t algorithm = kThreshold;
    double threshold = 800.0;
    std::int32_t edgeOutKernelSize = 13;
    std::int32_t edgeInKernelSize = 7;
    std::int32_t edgeThreshold = 1000;
    std::int32_t viewEdgeMap = 0;
    std::int32_t smoothWidth = 5;
    std::int32_t smoothHeight = 5;
    std::int32_t smoothTimes = 1;
    /// The spot finder pane's choice in its sorted edge-kernel list; templates do not keep it.
    std::int32_t edgeKernelIndex = 3;
};

/// The process-wide spot finder parameters, which every spot finder pane edits.
CVQParameters& spotFinderParameters();

/// The process-wide name of the current template (at most 79 characters; "Default" at start).
std::string& currentTemplateName();

class CVQTemplate {
public:
    CVQTemplate() = default;
    /// Copies both (the parameter copy's name is empty).
    CVQTemplate(const CVQParameters& parameters, const CBgCorrectionSettings& background)
        : m_parameters(parameters), m_background(background)
    { }

    /// The file of `path`: the last component's extension (a '.' that does not start it) is
    /// replaced by ".tpv", or ".tpv" is appended.
    static std::string templatePath(const std::string& path);

    /// Writes the template whole (the keys of one algorithm only) and renames it over the file at
    /// templatePath(path). 1 on success; 0 with the reason in `error` (the old file stays).
    int write(const std::string& path, std::string* error = nullptr) const;
    /// Reads the template at templatePath(path); the current template name follows it. A missing or
    /// unreadable file reads as all keys missing. Always 1.
    int read(const std::string& path);
    /// The file's text as write() stores it.
    std::string text() const;

    void copyValuesTo(CVQParameters& parameters) const { parameters.vCopyValues(m_parameters); }
    CVQParameters& parameters() { return m_parameters; }
    const CVQParameters& parameters() const { return m_parameters; }
    CBgCorrectionSettings& background() { return m_background; }
    const CBgCorrectionSettings& background() const { return m_background; }

    static constexpr const char* kSection = "VQ_parameters";

private:
    CVQParameters m_parameters;
    CBgCorrectionSettings m_background;
};
