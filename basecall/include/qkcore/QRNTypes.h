// Base caller: the values the wrapper and its implementation record both hold, apart from either.
#pragma once

namespace qkcore {

/// One scan line (or one base, or one matrix row) of four values in the caller's lane order.
struct QRNDataRow {
    float v[4] = {0, 0, 0, 0};
};

/// The kinds of physical data a trace may hold; the wrapper inherits them, so callers name them
/// QRNQKWrap::PHYSDATA and QRNQKWrap::RAW.
struct QRNDataKinds {
    /// The kind of physical data in the trace; stored and copied, read by nothing here.
    enum PHYSDATA : int { RAW = 0 };
};

} // namespace qkcore
