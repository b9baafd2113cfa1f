// Base caller: the wrapper's implementation record (private to the library and its tests).
#pragma once

#include <memory>
#include <vector>

#include <qkcore/QRNTypes.h>
#include <qkcore/RdrOut.h>
#include <qkcore/TestOptions.h>
#include <qkcore/Wvfm.h>

namespace qkcore {

// Holds everything behind one wrapper: the caller's input, the two working waveforms, the output
// and the result arrays made from it. Inputs stay in the caller's lane order; work runs in
// canonical order.
class QRNQKWrapImpl {
public:
    enum Flag : unsigned {
        HAS_TRACE = 1,
        HAS_LNORDR = 2,
        HAS_BGNEND = 4,
        HAS_CLUE = 8,
        HAS_MTRX = 16,
        HAS_BEAUTIFY = 32,
        CALLED = 64,
        PERMUTED = 128,
        HAS_CURRENT = 256
    };
    // WAVEFORM is an offset, not a state of its own: the waveform's status is added to it.
    enum Status { UNINITIALISED = 0, NO_MEMORY = 1, INITIALISED = 3, READ_FAILED = 4, WAVEFORM = 5 };

    QRNQKWrapImpl(int source, QRNDataKinds::PHYSDATA kind);
    // The default member initialisers run first, so the assignment works on a fully formed object.
    QRNQKWrapImpl(const QRNQKWrapImpl& o) { *this = o; }
    QRNQKWrapImpl& operator=(const QRNQKWrapImpl& o);

    int prepareWork();
    int prepareSource();
    int restoreLaneOrder();
    int statusFromWaveform();
    void buildResults();
    void permutation();

    int status = UNINITIALISED;
    Wvfm::DATASRC source = Wvfm::UNKNOWN;
    QRNDataKinds::PHYSDATA kind = QRNDataKinds::RAW;
    int bgn = 0, end = 0;
    int beautify[5] = {1, 1, 0, 1, 0};
    unsigned flags = 0;
    int length = 0;
    // Maps a caller's lane to its canonical lane, both counted from 0.
    int perm[4] = {0, 1, 2, 3};
    char lnordr[6] = {};
    float clue[4][4] = {};
    float mtrx[4][4] = {};
    std::vector<QRNDataRow> trace;
    Wvfm work;
    Wvfm src;
    std::unique_ptr<RdrOut> out;
    // Zero means the result arrays below have not been built for the current output.
    int nbases = 0;
    std::vector<char> sequence;
    std::vector<char> iubcodes;
    std::vector<int> peaks;
    std::vector<float> quals;
    int currentLength = 0;
    std::vector<float> current;
    TestOptions options;
    std::vector<QRNDataRow> iubValues;
};

} // namespace qkcore
