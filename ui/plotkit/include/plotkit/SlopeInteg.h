// plotkit/SlopeInteg.h -- the parameters of slope integration, kept with a series, in graph files
// and as template files.
#pragma once

#include <ui/Object.h>

#include <string>

class CSlopeInteg : public CObject {
public:
    static const char* const m_DefBaseline[];
    static const int m_iNumBaseline;

    CSlopeInteg() = default;
    CSlopeInteg(const CSlopeInteg&) = default;
    CSlopeInteg& operator=(const CSlopeInteg&) = default;

    const std::string& GetTemplateName() const { return m_templateName; }
    void vSetTemplateName(const std::string& name) { m_templateName = name; }
    double dGetSensitivity() const { return m_sensitivity; }
    void vSetSensitivity(double v) { m_sensitivity = v; }
    double dGetNoise() const { return m_noise; }
    void vSetNoise(double v) { m_noise = v; }
    double dGetMinArea() const { return m_minArea; }
    void vSetMinArea(double v) { m_minArea = v; }
    double dGetMaxArea() const { return m_maxArea; }
    void vSetMaxArea(double v) { m_maxArea = v; }
    int bGetAutoNoise() const { return m_autoNoise; }
    void vSetAutoNoise(int v) { m_autoNoise = v; }
    int iGetBaselineType() const { return m_baselineType; }
    void vSetBaselineType(int v) { m_baselineType = v; }
    int iGetKernel() const { return m_kernel; }
    void vSetKernel(int v) { m_kernel = v; }

    /// Reads record "integration_params"+index; 1 whenever the file id is valid, also without it.
    virtual int bLoadCDF(int file, int index);
    /// Writes the record; 0 at the first attribute that fails.
    virtual int bSaveCDF(int file, int index);
    /// Reads a template file (section "integration_params"), then rewrites a valid one in the
    /// normalised form. An invalid or missing file leaves the defaults and an empty name.
    virtual int bLoadFile(const std::string& path);
    /// Writes the template file; its full path becomes the template name. 0 when a key failed.
    virtual int bSaveFile(const std::string& path);
    /// Writes the template named by the template name; 0 without one.
    virtual int bSave();

    /// The index of a baseline type name: older names mapped, case-blind prefix, 0 when unknown.
    static int iBaselineIndex(const std::string& name);

private:
    std::string m_templateName;
    double m_sensitivity = 8.0;
    double m_noise = 0.0;
    double m_minArea = 0.0;
    double m_maxArea = 0.0;
    int m_autoNoise = 1;
    int m_baselineType = 0;
    int m_kernel = 5;
};
