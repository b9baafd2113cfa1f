// Base caller: the mobility control table: per segment of the read, the dye shifts that line the
// four lanes up, found segment by segment outward from a reference segment.
#pragma once

#include <vector>

#include <numkit/Matrix.h>
#include <qkcore/Annotate.h>

namespace qkcore {

/// The table for rows 1..n of a read (lanes 1..4); empty for reads under 2400 rows. Segments
/// 1-150, 151-400, then 500-line segments to 2400, then 750-line segments, the last ending at n.
std::vector<MobCtrlTbl> buildMobilityTable(const numkit::DMatrix& read, int n);

/// Delays each lane from each segment on by the segment's increment of its shift (starting at the
/// foot of the segment's first strong peak); vacated rows become 0.
void applyMobilityTable(numkit::DMatrix& read, int n, std::vector<MobCtrlTbl> table);

} // namespace qkcore
