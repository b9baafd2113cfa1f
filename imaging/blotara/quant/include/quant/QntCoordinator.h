// quant/QntCoordinator.h -- the per-image entry of the quantitation engine: a draw object becomes
// the pixels it covers, then one blob or a histogram table.
#pragma once

#include "quant/VBlob.h"

#include <core/Notifier.h>
#include <drawobj/QntEngine.h>
#include <imag/Img.h>

#include <cstdint>
#include <functional>
#include <span>
#include <string>

class MDrawObject;
class MDrawObjectMgr;

class QntCoordinator : public QntEngine, public Notifier {
public:
    /// Unbound; magic-wand defaults; marks the histogram-peak cache stale.
    QntCoordinator();
    /// Marks the cache stale and tells an attached inspector pane that the coordinator goes.
    ~QntCoordinator() override;

    static const char* getClassName() { return "QntCoordinator"; }

    /// Binds the image and manager when both are given, else unbinds.
    void setImage(const std::string& name, Img* image, MDrawObjectMgr* manager);
    Img* getImage() const { return m_image; }
    MDrawObjectMgr* getObjectManager() const { return m_manager; }
    const std::string& getImageName() const { return m_imageName; }
    void SetMagicWandDefaults();
    void resetParameters() { }

    /// The blob of the object's pixels in `image` (null: the bound image); the object is left as
    /// it was. Null when the object or image is missing, the object starts left of or above -1,
    /// the image is neither 8 nor 16 bits deep, the window cannot be copied ("Not enough memory to
    /// perform quantitation.") or the engine yields nothing (also on Escape). `measures` says what
    /// the blob is to hold (`VBlob::measures`): volumes alone skip the statistics of the values,
    /// and every figure they share with the full row is the same to the bit.
    QntRef<VBlob> quantifyObject(MDrawObject* object, const CBgCorrectionSettings* settings, Img* image,
                                 QntMeasures measures = QntMeasures::all);
    /// The stored values of the object's pixels counted into `table` (65536 counts; an 8-bit image
    /// writes the first 256). 0 as quantifyObject fails, and when `table` is too short for the
    /// counts; 1 otherwise.
    int countObjectValues(MDrawObject* object, const CBgCorrectionSettings* settings, Img* image,
                          std::span<std::uint32_t> table);

    // QntEngine
    QntRef<QntResult> quantifyObject(MDrawObject& object, const CBgCorrectionSettings& settings) override;
    QntRef<QntResult> measureObject(MDrawObject& object, const CBgCorrectionSettings& settings,
                                    QntMeasures measures) override;
    QntRef<QntResultList> makeResultList() override;
    void copyVolumeReportOptions(QntResultList& list) override;
    int useGridColumn() override;
    int getImageSize(int& width, int& height) override;
    const CBgCorrectionSettings& userBgCorrectionSettings() override;

    // Notifier
    /// Links `pane` (null unlinks); a pane that is a `QntInspectorPane` is attached to this
    /// coordinator, and detached when the coordinator goes away.
    void setInspector(CObject* pane) override;
    CObject* getInspector() override { return m_inspector; }

    /// Magic-wand markers from the magic-wand tool: action 0 when the marker is made (a Shift-click
    /// picks the threshold, a plain click traces a region, or asks for a threshold first), action 1
    /// once the manager holds it (the marker is removed). Anything else is ignored.
    void doAction(unsigned action, Notifier* sender) override;
    using Notifier::doAction;
    /// The region object around `seed` (image pixels) whose pixels reach from the pixel threshold
    /// up to the image's largest value, added to the manager and selected; nothing when no
    /// outline encloses the seed.
    void traceRegion(CPoint seed);
    /// Shows the threshold and search size in the Auto Tracer window (through the window the
    /// program installed with setAutoTracerWindow); before a threshold is set, the message
    /// kThresholdNotSet instead.
    void showAutoTracer();
    /// The program's Auto Tracer window: called with the coordinator to show; empty for none.
    static void setAutoTracerWindow(std::function<void(QntCoordinator&)> window);
    /// Told of every coordinator that ends, so that a window bound to it lets go; empty for none.
    static void setEndHandler(std::function<void(QntCoordinator&)> handler);
    /// Takes the Auto Tracer's values: search size, threshold (calibrated) and its not-set flag;
    /// the pixel threshold becomes threshold x d / n of the image's ScalePixel n/d (its square root
    /// for square-root data), truncated; 0 without an image or with n = 0.
    void applyAutoTracerSettings(std::int32_t width, std::int32_t height, double threshold,
                                 std::int32_t notSet);

    static constexpr const char* kThresholdNotSet =
        "Threshold is not set. Please hold down the Shift key and\r\n click on background area to set the "
        "Threshold.";

    std::int32_t magicWandX = 100;
    std::int32_t magicWandY = 100;
    double magicWandThreshold = 0.1;
    /// 1 until a threshold has been picked (the magic wand asks for one first).
    std::int32_t magicWandEnabled = 1;
    /// The threshold in stored pixel units.
    std::int32_t pixelThreshold = 0;
    QntRect magicWandWindow{0, 0, 1, 1};

private:
    /// Both of the above: counts into `table` when it is not empty, else the blob into `blob`.
    int measureOrCount(MDrawObject* object, const CBgCorrectionSettings* settings, Img* image,
                       std::span<std::uint32_t> table, QntMeasures measures, QntRef<VBlob>& blob);

    std::string m_imageName;
    MDrawObjectMgr* m_manager = nullptr;
    Img* m_image = nullptr;
    CObject* m_inspector = nullptr;
};
