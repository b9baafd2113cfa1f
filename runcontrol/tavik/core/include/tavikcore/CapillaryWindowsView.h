// CapillaryWindowsView.h -- the main frame's windows that hold one part per capillary: the current
// monitor, the plate set-up's sample form and the run image view.
#pragma once

#include <cstddef>

/// The main frame's capillary windows.
class CCapillaryWindowsView {
public:
    virtual ~CCapillaryWindowsView() = default;
    /// The plate parameter view drops its sample form before the usable capillaries change.
    virtual void DropSampleForm() = 0;
    /// After the usable capillaries changed: the monitor, the sample form, the splitter and the run
    /// panes are made again for the new count.
    virtual void RecreateCapillaryWindows() = 0;
    /// The run's scan data on its way to the current monitor.
    virtual void SetCurrentMonitor(const std::byte* data, int serial) = 0;
    virtual void EmptyCurrentMonitor() = 0;
    /// The run image view's window exists.
    virtual bool HasRunImageView() = 0;
};

/// A program without those windows.
class CNoCapillaryWindows : public CCapillaryWindowsView {
public:
    void DropSampleForm() override { }
    void RecreateCapillaryWindows() override { }
    void SetCurrentMonitor(const std::byte*, int) override { }
    void EmptyCurrentMonitor() override { }
    bool HasRunImageView() override { return false; }
};
