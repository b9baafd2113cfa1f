// Base caller: the wrapper class and its driver: loading the trace in the canonical lane order, the
// run, and putting every per-lane result back into the caller's order.
#include <qkcore/QRNQKWrap.h>

#include "QRNQKWrapImpl.h"

#include <qkcore/AboutQK.h>
#include <qkcore/Annotate.h>
#include <qkcore/SSTLUT.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

namespace qkcore {

namespace {

// Lane order used inside a run. The index of a letter here is the lane index that permutation()
// stores.
constexpr char kCanonical[] = "ACTG";

// Indexed by the wrapper's status: the first five entries are its own states, and from index 5
// (WAVEFORM) on come the waveform's states in their own order.
const char* const kStatusText[] = {"uninitilized",    "insufficient memory",
                                   "unknown error",   "initialized",
                                   "read failed",     "WF_UNINITD",
                                   "WF_INITD",        "WF_NOMEM",
                                   "WF_NOSIZ",        "WV_X1",
                                   "WF_X2",           "WF_X3",
                                   "WF_CORRUPT",      "WF_LNORDR",
                                   "WF_UBND",         "WF_NO_DB_PKS",
                                   "WF_BOGUS",        "WF_NOSST",
                                   "WF_FEW_SST_PKS",  "WF_SST_SINGULARITY",
                                   "WF_X4",           "WF_X5",
                                   "WF_BAD_SST_MTRX", "WF_BAD_SST_PATRN",
                                   "WF_GARBAGE_OUT",  "unknown error",
                                   "unknown error"};

bool finite(const float* v, std::size_t n)
{
    // Turns down NaN as well as both infinities, so one bad sample is enough to reject the
    // caller's data.
    return std::all_of(v, v + n, [](float x) { return std::isfinite(x); });
}

// Gives the waveform a clue as its pattern and a matrix for use as it is.
void giveSeparation(Wvfm& w, unsigned flags, const float clue[4][4], const float mtrx[4][4])
{
    // Each row of the clue becomes one dye record, numbered from 1. The rows must already be in
    // the lane order of the waveform that receives them.
    if (flags & QRNQKWrapImpl::HAS_CLUE) {
        SSTLUT records[4];
        for (int i = 0; i < 4; ++i) {
            for (int j = 0; j < 4; ++j)
                records[i].ratio[j] = clue[i][j];
            records[i].dye = static_cast<signed char>(i + 1);
        }
        w.setSSTPattern(records);
    }
    if (flags & QRNQKWrapImpl::HAS_MTRX) {
        // Flattens the matrix row by row: element 6 is row 1, column 2.
        double m[16];
        for (int i = 0; i < 16; ++i)
            m[i] = mtrx[i / 4][i % 4];
        w.ssm(m, 0);
    }
}

} // namespace

// A source number outside 0 to 7 is stored as UNKNOWN instead of being cast to an enumerator that
// may not exist.
QRNQKWrapImpl::QRNQKWrapImpl(int s, QRNQKWrap::PHYSDATA k)
    : source(s >= 0 && s <= 7 ? static_cast<Wvfm::DATASRC>(s) : Wvfm::UNKNOWN), kind(k)
{ }

QRNQKWrapImpl& QRNQKWrapImpl::operator=(const QRNQKWrapImpl& o)
{
    if (this == &o)
        return *this;
    status = o.status;
    source = o.source;
    kind = o.kind;
    bgn = o.bgn;
    end = o.end;
    std::copy(o.beautify, o.beautify + 5, beautify);
    flags = o.flags;
    length = o.length;
    std::copy(o.perm, o.perm + 4, perm);
    std::copy(o.lnordr, o.lnordr + 6, lnordr);
    std::memcpy(clue, o.clue, sizeof clue);
    std::memcpy(mtrx, o.mtrx, sizeof mtrx);
    trace = o.trace;
    work = o.work;
    src = o.src;
    // The output is owned through a unique_ptr, so it is cloned; the two wrappers can then run and
    // be destroyed independently.
    out = o.out ? std::make_unique<RdrOut>(*o.out) : nullptr;
    nbases = o.nbases;
    sequence = o.sequence;
    iubcodes = o.iubcodes;
    peaks = o.peaks;
    quals = o.quals;
    currentLength = o.currentLength;
    current = o.current;
    options = o.options;
    iubValues = o.iubValues;
    return *this;
}

// Fills perm so that perm[j] is the canonical index of the caller's lane j, whatever the letter
// case. For the order GATC this gives 3, 0, 2, 1. A letter outside ACTG matches nothing and
// changes no entry.
void QRNQKWrapImpl::permutation()
{
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            if (std::toupper(static_cast<unsigned char>(lnordr[j])) == kCanonical[i]) {
                perm[j] = i;
                break;
            }
        }
    }
}

// Loads work for a run with the lanes moved into canonical order. Both a trace and a lane order
// must have been set; the caller's own arrays are only read, so the run can be repeated.
int QRNQKWrapImpl::prepareWork()
{
    if (!(flags & HAS_TRACE) || !(flags & HAS_LNORDR))
        return 0;
    status = INITIALISED;
    flags &= ~PERMUTED;
    // This comparison is case-sensitive, so actg takes the permutation path as well; its mapping
    // is the identity and does no harm.
    if (std::strncmp(lnordr, kCanonical, 4) != 0) {
        permutation();
        flags |= PERMUTED;
    }
    // Rows and columns both stand for lanes, so both indexes are mapped. With the order GATC, the
    // entry at row 0, column 1 (G, A) moves to row 3, column 0. Local copies keep the members in
    // the caller's order.
    float c[4][4] = {}, m[4][4] = {};
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            c[perm[i]][perm[j]] = clue[i][j];
            m[perm[i]][perm[j]] = mtrx[i][j];
        }
    }
    // A repeated run loads the whole given trace, not the processed length.
    const int n = static_cast<int>(trace.size());
    if (!work.dim(n))
        return 0;
    work.ds(source);
    for (int r = 1; r <= n; ++r)
        for (int j = 0; j < 4; ++j)
            work.sc_la_set(r, perm[j] + 1, trace[static_cast<std::size_t>(r - 1)].v[j]);
    work.smplRate(Wvfm::INTERP_NONE);
    work.lnordr("ACTG-");
    if (flags & HAS_BGNEND) {
        // The setter stores the bounds unchecked, so they are limited here to rows that exist. The
        // trace has at least one row, because setTrace() accepts nothing shorter, and the clamp
        // range is therefore valid.
        work.bgni(std::clamp(bgn, 1, n));
        work.endi(std::clamp(end, 1, n));
    }
    giveSeparation(work, flags, c, m);
    if (flags & HAS_CURRENT)
        for (int i = 1; i <= std::min(currentLength, n); ++i)
            work.setCurr(i, current[static_cast<std::size_t>(i - 1)]);
    return 1;
}

// Loads src for the rate conversion. Unlike prepareWork() it keeps the caller's lane order, so
// neither the clue nor the matrix needs mapping, and a lane order does not have to be set first.
int QRNQKWrapImpl::prepareSource()
{
    if (!(flags & HAS_TRACE))
        return 0;
    const int n = static_cast<int>(trace.size());
    if (!src.dim(n))
        return 0;
    src.ds(source);
    for (int r = 1; r <= n; ++r)
        for (int j = 0; j < 4; ++j)
            src.sc_la_set(r, j + 1, trace[static_cast<std::size_t>(r - 1)].v[j]);
    src.lnordr(lnordr);
    src.smplRate(Wvfm::INTERP_NONE);
    if (flags & HAS_BGNEND) {
        src.bgni(std::clamp(bgn, 1, n));
        src.endi(std::clamp(end, 1, n));
    }
    giveSeparation(src, flags, clue, mtrx);
    if (flags & HAS_CURRENT)
        for (int i = 1; i <= std::min(currentLength, n); ++i)
            src.setCurr(i, current[static_cast<std::size_t>(i - 1)]);
    return 1;
}

// Brings the run's results back to the caller's lane order: clue, matrix, annotation, trace and
// band values. It has to run after the reader has finished with the output, which until then is in
// canonical order.
int QRNQKWrapImpl::restoreLaneOrder()
{
    if (!out)
        return 0;
    Wvfm& w = out->wvfm();
    // The stored length now becomes that of the processed trace; this is why prepareWork() takes
    // its row count from the trace vector.
    length = w.rows();
    float c[4][4], m[4][4];
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            c[i][j] = w.ispec().xtalk(i, j);
            m[i][j] = static_cast<float>(w.ssm()[i * 4 + j]);
        }
    }
    // The separation the run ended with takes the place of the clue and matrix the caller gave.
    // When the lanes were not permuted these copies are already in the right order.
    std::memcpy(clue, c, sizeof clue);
    std::memcpy(mtrx, m, sizeof mtrx);
    if (!(flags & PERMUTED))
        return 1;
    permutation();
    w.lnordr(lnordr);
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            // The reverse of the mapping in prepareWork(): there perm picks the place to write,
            // here the place to read, so the same table serves both ways. For GATC, entry (0, 1)
            // is read back from (3, 0).
            clue[i][j] = c[perm[i]][perm[j]];
            mtrx[i][j] = m[perm[i]][perm[j]];
        }
    }
    if (Annotate* a = w.getAnnotation()) {
        float overall = 0, lanes[4], caller[4];
        a->getSpecSepQual(overall, lanes);
        for (int j = 0; j < 4; ++j)
            caller[j] = lanes[perm[j]];
        a->setSpecSepQual(overall, caller);
    }
    for (int r = 1; r <= w.rows(); ++r) {
        // The whole row is read before anything is written, since writing lane by lane would
        // overwrite values that a later lane still needs.
        double row[4];
        for (int j = 0; j < 4; ++j)
            row[j] = w.sc_la(r, perm[j] + 1);
        for (int j = 0; j < 4; ++j)
            w.sc_la_set(r, j + 1, row[j]);
    }
    BandStatArray& bands = out->bandstat();
    for (int i = 0; i < bands.len(); ++i) {
        float q[4], caller[4];
        bands.quad(i, q);
        for (int j = 0; j < 4; ++j)
            caller[j] = q[perm[j]];
        bands.squad(i, caller);
    }
    // The waveform gets both in the caller's order as well, so that they match its reordered
    // trace. The flags are given outright because the results exist even if the caller supplied
    // neither.
    giveSeparation(w, HAS_CLUE | HAS_MTRX, clue, mtrx);
    // Marks the output as restored; a second call then stops early instead of permuting the lanes
    // again.
    flags &= ~PERMUTED;
    return 1;
}

// The offset keeps waveform states apart from the wrapper's own: an initialised waveform ends up
// as 6, the value postMortem() tests for.
int QRNQKWrapImpl::statusFromWaveform()
{
    status = static_cast<int>(work.status()) + WAVEFORM;
    return status;
}

// Copies the bands into plain arrays the first time a getter asks. A nonzero nbases means the
// arrays are current, and doBaseCalling() sets it back to 0 to force a rebuild.
void QRNQKWrapImpl::buildResults()
{
    if (nbases != 0 || !out)
        return;
    const BandStatArray& b = out->bandstat();
    int n = b.len();
    // A cut of 0 means there is none. With 900 bands and a cut at 650, 650 bases are reported.
    if (out->getXOverCut() != 0)
        n = std::min(n, out->getXOverCut());
    if (n < 1)
        return;
    try {
        // The extra element leaves a zero byte after the last base, so the two character arrays
        // can be read as C strings.
        sequence.assign(static_cast<std::size_t>(n + 1), '\0');
        iubcodes.assign(static_cast<std::size_t>(n + 1), '\0');
        peaks.assign(static_cast<std::size_t>(n + 1), 0);
        quals.assign(static_cast<std::size_t>(n + 1), 0.0f);
        iubValues.assign(static_cast<std::size_t>(n + 1), QRNDataRow{});
    } catch (const std::bad_alloc&) {
        // With nbases still 0 the getters return null, and the next one to be called tries again.
        sequence.clear(), iubcodes.clear(), peaks.clear(), quals.clear(), iubValues.clear();
        return;
    }
    for (int i = 0; i < n; ++i) {
        const auto k = static_cast<std::size_t>(i);
        sequence[k] = b.call(i);
        iubcodes[k] = b.iubc(i);
        b.quad(i, iubValues[k].v);
        peaks[k] = b.posn(i);
        quals[k] = b.qual(i);
    }
    // Set last, since this is what tells the getters that the arrays are filled.
    nbases = n;
}

QRNQKWrap::QRNQKWrap(int source, PHYSDATA kind) : m_impl(std::make_unique<QRNQKWrapImpl>(source, kind)) { }

// Copies the whole record, so the new wrapper shares nothing with the old one.
QRNQKWrap::QRNQKWrap(const QRNQKWrap& o) : m_impl(std::make_unique<QRNQKWrapImpl>(*o.m_impl)) { }

QRNQKWrap& QRNQKWrap::operator=(const QRNQKWrap& o)
{
    if (this != &o)
        *m_impl = *o.m_impl;
    return *this;
}

// Defined here because the unique_ptr needs the complete QRNQKWrapImpl type to delete it.
QRNQKWrap::~QRNQKWrap() = default;

int QRNQKWrap::setTrace(const QRNDataRow* rows, int n)
{
    QRNQKWrapImpl& d = *m_impl;
    // The old trace goes before the new one is checked, so after a refused call there is no trace
    // and a run will not start on stale data.
    d.flags &= ~QRNQKWrapImpl::HAS_TRACE;
    d.trace.clear();
    if (!rows || n < 1)
        return 0;
    for (int r = 0; r < n; ++r)
        if (!finite(rows[r].v, 4))
            return 0;
    try {
        d.trace.assign(rows, rows + n);
    } catch (const std::bad_alloc&) {
        d.status = QRNQKWrapImpl::NO_MEMORY;
        return 0;
    }
    d.length = n;
    d.flags |= QRNQKWrapImpl::HAS_TRACE;
    // The wrapper counts as initialised once it has both trace and lane order. setLaneOrder()
    // makes the mirrored test, so the two may be called in either order.
    if (d.flags & QRNQKWrapImpl::HAS_LNORDR)
        d.status = QRNQKWrapImpl::INITIALISED;
    return 1;
}

int QRNQKWrap::setCurrent(const float* current, int n)
{
    QRNQKWrapImpl& d = *m_impl;
    // As with the trace, a refused call leaves no current behind. The current is optional, and a
    // run goes ahead without it.
    d.flags &= ~QRNQKWrapImpl::HAS_CURRENT;
    d.current.clear();
    d.currentLength = 0;
    if (!current || n < 1 || !finite(current, static_cast<std::size_t>(n)))
        return 0;
    try {
        d.current.assign(current, current + n);
    } catch (const std::bad_alloc&) {
        d.status = QRNQKWrapImpl::NO_MEMORY;
        return 0;
    }
    d.currentLength = n;
    d.flags |= QRNQKWrapImpl::HAS_CURRENT;
    return 1;
}

int QRNQKWrap::setLaneOrder(const char* order)
{
    QRNQKWrapImpl& d = *m_impl;
    // A null order is refused before anything changes, so the previous order stays in force.
    if (!order)
        return 0;
    std::memset(d.lnordr, 0, sizeof d.lnordr);
    // At most five characters are copied into the cleared six-byte array, which keeps the text
    // terminated. The letters are not checked here.
    std::strncpy(d.lnordr, order, sizeof d.lnordr - 1);
    d.flags |= QRNQKWrapImpl::HAS_LNORDR;
    if (d.flags & QRNQKWrapImpl::HAS_TRACE)
        d.status = QRNQKWrapImpl::INITIALISED;
    return 1;
}

// Stores the bounds as given; they are clamped when a trace is loaded, so they may be set before
// the trace is known.
int QRNQKWrap::setBgnEnd(int bgn, int end)
{
    m_impl->bgn = bgn;
    m_impl->end = end;
    m_impl->flags |= QRNQKWrapImpl::HAS_BGNEND;
    return 1;
}

int QRNQKWrap::setSpecSepClue(const QRNDataRow* rows)
{
    if (!rows)
        return 0;
    // Expects four rows in the caller's lane order, the same order in which getSpecSepClue() hands
    // them back.
    for (int i = 0; i < 4; ++i)
        std::copy(rows[i].v, rows[i].v + 4, m_impl->clue[i]);
    m_impl->flags |= QRNQKWrapImpl::HAS_CLUE;
    return 1;
}

int QRNQKWrap::setSpecSepMtrx(const QRNDataRow* rows)
{
    if (!rows)
        return 0;
    for (int i = 0; i < 4; ++i)
        std::copy(rows[i].v, rows[i].v + 4, m_impl->mtrx[i]);
    m_impl->flags |= QRNQKWrapImpl::HAS_MTRX;
    return 1;
}

int QRNQKWrap::setBeautifyOptions(int a, int b, int c, int d, int e)
{
    const int v[5] = {a, b, c, d, e};
    std::copy(v, v + 5, m_impl->beautify);
    m_impl->flags |= QRNQKWrapImpl::HAS_BEAUTIFY;
    return 1;
}

void QRNQKWrap::setTestOptions(TestOptions t)
{
    m_impl->options = t;
}

void QRNQKWrap::getTestOptions(TestOptions& t) const
{
    t = m_impl->options;
}

void QRNQKWrap::annotate(int on)
{
    // Applies to the waveform used for base calling; the one for rate conversion is not touched.
    m_impl->work.annotate(on);
}

int QRNQKWrap::doBaseCalling()
{
    QRNQKWrapImpl& d = *m_impl;
    if (!d.prepareWork())
        return 0;
    // Earlier results are discarded first, so a failed run cannot be mistaken for the one before
    // it.
    d.out.reset();
    d.nbases = 0;
    try {
        // Built after prepareWork() because the constructor takes the lane order and start from
        // work.
        d.out = std::make_unique<RdrOut>(d.work);
    } catch (const std::bad_alloc&) {
        d.status = QRNQKWrapImpl::NO_MEMORY;
        return 0;
    }
    // The run works on a copy of the options: bits it clears stay cleared in that run only.
    TestOptions opt = d.options;
    const int r = d.work.nfeeder(*d.out, opt, 1);
    // Any result other than 1 is handed on unchanged, with the waveform's state recorded as the
    // reason.
    if (r != 1) {
        d.statusFromWaveform();
        return r;
    }
    d.out->Edit(nullptr);
    // Editing and beautifying come before the lanes are put back, so they still see canonical
    // order. Without a call to setBeautifyOptions() the defaults 1, 1, 0, 1, 0 apply.
    d.out->Beautify(d.beautify[0], d.beautify[1], d.beautify[2], d.beautify[3], d.beautify[4]);
    d.flags |= QRNQKWrapImpl::CALLED;
    d.restoreLaneOrder();
    return 1;
}

// Independent of base calling: it fills src, which the getSRC methods read, and leaves work and
// out as they are.
int QRNQKWrap::doSmplRateCnvrt()
{
    QRNQKWrapImpl& d = *m_impl;
    if (!d.prepareSource())
        return 0;
    d.src.rawRateCnvrt(d.options);
    return 1;
}

const char* QRNQKWrap::laneOrder() const
{
    return m_impl->lnordr;
}

int QRNQKWrap::getSpecSepClue(QRNDataRow* rows) const
{
    // Before a successful run the members hold at most what the caller supplied, so they are not
    // offered as results.
    if (!(m_impl->flags & QRNQKWrapImpl::CALLED) || !rows)
        return 0;
    for (int i = 0; i < 4; ++i)
        std::copy(m_impl->clue[i], m_impl->clue[i] + 4, rows[i].v);
    return 1;
}

int QRNQKWrap::getSpecSepMtrx(QRNDataRow* rows) const
{
    if (!(m_impl->flags & QRNQKWrapImpl::CALLED) || !rows)
        return 0;
    for (int i = 0; i < 4; ++i)
        std::copy(m_impl->mtrx[i], m_impl->mtrx[i] + 4, rows[i].v);
    return 1;
}

namespace {

// The caller's array must have room for w.rows() entries; getSRCLength() and getOutLength() give
// that number for the two waveforms.
int copyTrace(const Wvfm& w, QRNDataRow* rows)
{
    if (!rows || w.status() != Wvfm::STS_INITD)
        return 0;
    for (int r = 1; r <= w.rows(); ++r)
        for (int j = 0; j < 4; ++j)
            rows[r - 1].v[j] = static_cast<float>(w.sc_la(r, j + 1));
    return 1;
}

// Has the same room requirement as copyTrace(), with one value per row.
int copyCurrent(const Wvfm& w, float* values)
{
    if (!values || w.status() != Wvfm::STS_INITD)
        return 0;
    for (int r = 1; r <= w.rows(); ++r)
        values[r - 1] = w.getCurr(r);
    return 1;
}

} // namespace

int QRNQKWrap::getSRCLength() const
{
    return m_impl->src.rows();
}

int QRNQKWrap::getOutLength() const
{
    return m_impl->out ? m_impl->out->wvfm().rows() : 0;
}

int QRNQKWrap::getSRCTrace(QRNDataRow* rows) const
{
    return copyTrace(m_impl->src, rows);
}

int QRNQKWrap::getOutTrace(QRNDataRow* rows) const
{
    return m_impl->out ? copyTrace(m_impl->out->wvfm(), rows) : 0;
}

int QRNQKWrap::getSRCCurrent(float* values) const
{
    return copyCurrent(m_impl->src, values);
}

int QRNQKWrap::getOutCurrent(float* values) const
{
    return m_impl->out ? copyCurrent(m_impl->out->wvfm(), values) : 0;
}

int QRNQKWrap::getInputAlignment() const
{
    return m_impl->work.obgni();
}

int QRNQKWrap::getBgnScnl() const
{
    return m_impl->work.obgni();
}

int QRNQKWrap::getEndScnl() const
{
    return m_impl->work.oendi();
}

int QRNQKWrap::getSRCBgnScnl() const
{
    return m_impl->src.obgni();
}

int QRNQKWrap::getSRCEndScnl() const
{
    return m_impl->src.oendi();
}

void QRNQKWrap::getRBgnEndScnl(int& bgn, int& end) const
{
    m_impl->work.getRawBgnEndPts(bgn, end);
}

int QRNQKWrap::getNumBases()
{
    m_impl->buildResults();
    return m_impl->nbases;
}

// The text belongs to the wrapper and ends with a zero byte. Copy it before the next run, since
// later results are built into the same storage.
const char* QRNQKWrap::getSequence()
{
    m_impl->buildResults();
    return m_impl->nbases ? m_impl->sequence.data() : nullptr;
}

const char* QRNQKWrap::getIUBCodes()
{
    m_impl->buildResults();
    return m_impl->nbases ? m_impl->iubcodes.data() : nullptr;
}

const QRNDataRow* QRNQKWrap::getIUBValues()
{
    m_impl->buildResults();
    return m_impl->nbases ? m_impl->iubValues.data() : nullptr;
}

// Holds one position per base, in step with the sequence; getNumBases() gives the count.
const int* QRNQKWrap::getPeakPosn()
{
    m_impl->buildResults();
    return m_impl->nbases ? m_impl->peaks.data() : nullptr;
}

const float* QRNQKWrap::getQualVec()
{
    m_impl->buildResults();
    return m_impl->nbases ? m_impl->quals.data() : nullptr;
}

int QRNQKWrap::getLeftClip() const
{
    return m_impl->out ? m_impl->out->qualctrl().cutdata().start() : 0;
}

int QRNQKWrap::getRightClip() const
{
    if (!m_impl->out)
        return 0;
    const int finish = m_impl->out->qualctrl().cutdata().finish();
    const int cut = m_impl->out->getXOverCut();
    // The earlier of the two ends wins: a finish of 700 with a cut at 650 gives 650, while a cut
    // of 0 leaves 700.
    return cut != 0 && cut < finish ? cut : finish;
}

const Annotate* QRNQKWrap::getAnnotation() const
{
    return m_impl->out ? m_impl->out->wvfm().getAnnotation() : nullptr;
}

// Recomputes and stores the status from work on each call, although the method is const. A
// NO_MEMORY left by a setter is replaced by this, so read getStatusMsg() first if that matters.
int QRNQKWrap::getStatus() const
{
    return m_impl->statusFromWaveform();
}

const char* QRNQKWrap::getStatusMsg() const
{
    const int s = m_impl->status;
    const int count = static_cast<int>(sizeof kStatusText / sizeof kStatusText[0]);
    // Checks the range because a waveform state may lie beyond the table.
    return s >= 0 && s < count ? kStatusText[s] : "unknown error";
}

void QRNQKWrap::getMajorMinor(int& major, int& minor, const char*& text) const
{
    Wvfm::StsMajor m = 0;
    m_impl->work.majorMinorCode(m, minor, text);
    major = m;
}

void QRNQKWrap::postMortem() const
{
    // The value 6 is WAVEFORM plus the state of an initialised waveform, listed above as WF_INITD,
    // so there is no failure to report.
    if (getStatus() == 6)
        return;
    int major = 0, minor = 0, rb = 0, re = 0;
    const char* text = "";
    getMajorMinor(major, minor, text);
    std::fprintf(stderr, "Failure. Major=%d Minor=%d Messg=[%s]\n", major, minor, text ? text : "");
    std::fprintf(stderr, "\tBgn=%4d End=%4d\n", getBgnScnl(), getEndScnl());
    getRBgnEndScnl(rb, re);
    std::fprintf(stderr, "\tRBgn=%4d REnd=%4d\n", rb, re);
}

const char* QRNQKWrap::sfwrName() const
{
    return AboutQK().productName();
}

float QRNQKWrap::sfwrVersion() const
{
    return AboutQK().productVersion();
}

const char* QRNQKWrap::sfwrPatents() const
{
    return AboutQK().productPatents();
}

} // namespace qkcore
