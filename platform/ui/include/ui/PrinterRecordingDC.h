// PrinterRecordingDC.h -- a recording of pages meant for a printer, its text measured with the
// fonts the printer will draw it with.
#pragma once

#include <ui/DC.h>

#include <memory>

/// Records like CRecordingDC, but GetTextExtent, GetTextMetrics and the cap height come from the
/// real face at the recording's pixels per inch, as a toolkit device draws it on replay. Layouts
/// that measure before they draw then keep their columns apart on paper, where the fixed model's
/// narrow characters would let neighbouring cells overlap. Needs the toolkit to be running.
class CPrinterRecordingDC : public CRecordingDC {
public:
    explicit CPrinterRecordingDC(int pixelsPerInch = 96, CSize size = {800, 600});
    ~CPrinterRecordingDC() override;
    CPrinterRecordingDC(const CPrinterRecordingDC&) = delete;
    CPrinterRecordingDC& operator=(const CPrinterRecordingDC&) = delete;

protected:
    CSize devTextExtent(std::string_view text) const override;
    TEXTMETRIC devTextMetrics() const override;
    int devCapHeight() const override;

private:
    struct Measure;
    /// Selects the current font into the measuring context; its em height in pixels.
    int applyFont() const;
    std::unique_ptr<Measure> m_measure;
};
