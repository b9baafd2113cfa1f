// IndexPositions.h -- the index positions of a 384-well plate on the 96-capillary instrument as
// the plate selection shows them: the label of each place and which place is free next.
#pragma once

#include <string>

class CProtocolOptions;

namespace tavik {

/// The label of the index-position button at `place` (0 top-left, 1 top-right, 2 bottom-right,
/// 3 bottom-left) showing index position `number`: the well of the last capillary with that place
/// set, as "(A01)  1" on the left places and "2  (A02)" on the right ones; the well alone for
/// number -1. Sampleio's index position is the same afterwards.
std::string GetIndexPositionLabel(int place, int number);
/// Whether a plate's "INDEX POSITIONS" text records a run at `place`.
bool IsPlaceUsed(const std::string& indexPositions, int place);
/// The first place, in the order of the index positions 1 to 4, that is not used; -1 when all are.
int FirstFreePlace(const std::string& indexPositions, const CProtocolOptions& options);

} // namespace tavik
