// quant/QntSpotFinder.h -- finds spots or bands inside a rectangle object: one blob and one closed
// region object per spot.
#pragma once

#include "quant/CVQParameters.h"
#include "quant/VBlobList.h"

#include <drawobj/CBgCorrectionSettings.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class MDrawObject;
class MDrawObjectMgr;
class QntCoordinator;

class QntSpotFinder {
public:
    /// Default parameters and settings, count 0, not aborted.
    explicit QntSpotFinder(QntCoordinator* coordinator) : m_coordinator(coordinator) { }

    void setParameters(const CVQParameters& parameters) { m_parameters.vCopyValues(parameters); }
    void setBackground(const CBgCorrectionSettings& settings) { m_background.assign(settings); }
    /// The search rectangle from the object's position and size.
    void setRegionFromObject(MDrawObject* object);

    /// Every named object looked up in `manager` and checked; true only when all pass (a name the
    /// manager does not know fails).
    bool checkObjects(const std::vector<std::string>& names, MDrawObjectMgr* manager);
    /// Shapes count 1, a grid rows x columns, a group passes when its members do; any other type
    /// shows "Sorry, <name> Object Type is Not Supported." and fails.
    bool checkObject(MDrawObject* object);

    /// The spots inside the rectangle object, sorted top to bottom, with one region object each
    /// added to the coordinator's object manager; null when none were found. `found` is 1 when
    /// spots were found or the search was stopped with Escape.
    std::unique_ptr<VBlobList> findSpots(MDrawObject* rectangle, int& found);

    /// The share of the caller's objects done once this search ends (0 to 1), set before each.
    void setProgress(double fraction) { m_progress = fraction; }
    double progress() const { return m_progress; }

    std::int32_t objectCount() const { return m_count; }
    bool aborted() const { return m_aborted != 0; }
    const CVQParameters& parameters() const { return m_parameters; }

    /// The flag word of a spot's region object: fixed in x and y, and its points cannot be dragged.
    static constexpr unsigned kRegionFlags = 0xc2c0000;

private:
    std::int32_t m_count = 0;
    QntCoordinator* m_coordinator;
    std::int32_t m_aborted = 0;
    double m_progress = 0.0;
    CVQParameters m_parameters;
    CBgCorrectionSettings m_background;
};
