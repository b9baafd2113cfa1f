// Base caller: the class through which programs use the base caller: a raw four-lane trace and its
// settings in, the called read, its qualities, clip points and processed trace out.
#pragma once

#include <memory>

#include <qkcore/QRNTypes.h>
#include <qkcore/TestOptions.h>

namespace qkcore {

class QRNQKWrapImpl;

class QRNQKWrap : public QRNDataKinds {
public:
    /// source: the trace's data source (a Wvfm::DATASRC value; values outside 0..7 are stored as 0,
    /// unknown).
    QRNQKWrap(int source, PHYSDATA kind);
    QRNQKWrap(const QRNQKWrap& o);
    QRNQKWrap& operator=(const QRNQKWrap& o);
    ~QRNQKWrap();

    // Inputs; each returns 1, or 0 (with status 1 when memory runs out).
    /// Copies n rows; refuses n < 1, a null array and values that are not finite.
    int setTrace(const QRNDataRow* rows, int n);
    /// Copies n current values; refuses n < 1, a null array and values that are not finite.
    int setCurrent(const float* current, int n);
    /// Keeps the first 5 characters.
    int setLaneOrder(const char* order);
    int setBgnEnd(int bgn, int end);
    int setSpecSepClue(const QRNDataRow* rows);
    int setSpecSepMtrx(const QRNDataRow* rows);
    int setBeautifyOptions(int a, int b, int c, int d, int e);
    void setTestOptions(TestOptions t);
    void getTestOptions(TestOptions& t) const;
    void annotate(int on);

    /// Runs the pipeline on the stored trace; 1 on success, 0 with the reason in the status.
    int doBaseCalling();
    /// Rate conversion of the trace in the caller's lane order; 1 when the trace could be loaded.
    int doSmplRateCnvrt();

    // Outputs.
    const char* laneOrder() const;
    int getSpecSepClue(QRNDataRow* rows) const;
    int getSpecSepMtrx(QRNDataRow* rows) const;
    int getSRCLength() const;
    int getOutLength() const;
    int getSRCTrace(QRNDataRow* rows) const;
    int getOutTrace(QRNDataRow* rows) const;
    int getSRCCurrent(float* values) const;
    int getOutCurrent(float* values) const;
    int getInputAlignment() const;
    int getBgnScnl() const;
    int getEndScnl() const;
    int getSRCBgnScnl() const;
    int getSRCEndScnl() const;
    void getRBgnEndScnl(int& bgn, int& end) const;
    int getNumBases();
    const char* getSequence();
    const char* getIUBCodes();
    const QRNDataRow* getIUBValues();
    const int* getPeakPosn();
    const float* getQualVec();
    int getLeftClip() const;
    int getRightClip() const;
    const class Annotate* getAnnotation() const;
    int getStatus() const;
    const char* getStatusMsg() const;
    void getMajorMinor(int& major, int& minor, const char*& text) const;
    void postMortem() const;
    const char* sfwrName() const;
    float sfwrVersion() const;
    const char* sfwrPatents() const;

    /// The implementation, for tests that fill a reader output by hand.
    QRNQKWrapImpl& impl() { return *m_impl; }

private:
    std::unique_ptr<QRNQKWrapImpl> m_impl;
};

} // namespace qkcore
