// drawobj/QntEngine.h -- what the quantitation state of a draw object needs of the quantitation
// engine. The engine's coordinator implements it; the draw objects know nothing else of the
// engine, so they build and test without it.
#pragma once

#include <drawobj/CBgCorrectionSettings.h>
#include <drawobj/QntResult.h>

class MDrawObject;

class QntEngine {
public:
    QntEngine() = default;
    QntEngine(const QntEngine&) = delete;
    QntEngine& operator=(const QntEngine&) = delete;
    virtual ~QntEngine() = default;

    /// Measures the pixels of `object` (its outline `getPoints` mapped with `localToImage`) with
    /// `settings`: a new single result, or null when nothing could be measured. The object is left
    /// as it was.
    virtual QntRef<QntResult> quantifyObject(MDrawObject& object, const CBgCorrectionSettings& settings) = 0;
    /// As quantifyObject, measuring at least `measures` (`QntResult::holds` tells what the result
    /// has). An engine that measures only everything does that.
    virtual QntRef<QntResult> measureObject(MDrawObject& object, const CBgCorrectionSettings& settings,
                                            QntMeasures)
    {
        return quantifyObject(object, settings);
    }

    /// A new, empty result list for a grid or a group.
    virtual QntRef<QntResultList> makeResultList() = 0;
    /// Gives `list` its own copy of the program's volume-report options.
    virtual void copyVolumeReportOptions(QntResultList& list) = 0;
    /// The preferences' use-grid-column switch: nonzero visits grid cells column by column.
    virtual int useGridColumn() = 0;

    /// Width and height of the image the engine quantifies; 0 (and both 0) without an image.
    virtual int getImageSize(int& width, int& height) = 0;
    /// The user's program-wide background-correction settings (not the spot finder's).
    virtual const CBgCorrectionSettings& userBgCorrectionSettings() = 0;
};
