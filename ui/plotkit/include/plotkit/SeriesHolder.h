// plotkit/SeriesHolder.h -- the data document as the series it holds see it, so that a series
// knows its document without depending on the document's class.
#pragma once

class C2DData;
class C2DDataVect;

namespace plotkit {

class SeriesHolder {
public:
    /// Drops `data` from the document's list without destroying it (a series that goes asks this).
    virtual void vRemove(C2DData* data) = 0;
    /// The holder as the data document it is.
    virtual C2DDataVect* pDataDocument() = 0;

protected:
    ~SeriesHolder() = default;
};

} // namespace plotkit
