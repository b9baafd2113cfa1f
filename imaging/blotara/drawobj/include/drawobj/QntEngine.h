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
    /// `settings`. On success (nonzero) a new single result, holding one reference for the owner
    /// slot, has been made the object's owner with `MDrawObject::setOwner`; the caller takes over
    /// that reference (`QntRef<QntResult>::adopt`) and sets the owner back. The previous owner is
    /// neither told nor deleted. On failure (0) the owner is unchanged. The state passes 0 and 0
    /// as the last two arguments.
    virtual int quantifyObject(MDrawObject* object, CBgCorrectionSettings* settings, int, int) = 0;
    /// As quantifyObject, measuring at least `measures` (`QntResult::holds` tells what the result
    /// has). An engine that measures only everything does that.
    virtual int measureObject(MDrawObject* object, CBgCorrectionSettings* settings, QntMeasures)
    {
        return quantifyObject(object, settings, 0, 0);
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
