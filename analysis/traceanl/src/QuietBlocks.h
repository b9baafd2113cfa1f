// QuietBlocks.h -- a walk that passes over eight scans at once where none of them can change
// anything, for the searches whose list or floor turns away nearly every scan.
#pragma once

namespace traceanl {

/// Calls visit(i) for i = from .. to in order, except that a block of eight scans for which
/// quiet(k) holds at every k is passed over. quiet(k) may hold only for a scan whose visit would
/// change nothing at the moment it is asked; a block with one scan that is not quiet is visited
/// scan by scan. The eight answers are asked side by side, which the compiler can take at once.
template <class Quiet, class Visit>
void visitPassingQuietBlocks(int from, int to, Quiet quiet, Visit visit)
{
    int i = from;
    while (i <= to) {
        if (i + 7 <= to) {
            int loud = 0;
            for (int k = 0; k < 8; ++k)
                loud |= static_cast<int>(!quiet(i + k));
            if (loud == 0) {
                i += 8;
                continue;
            }
            for (const int e = i + 8; i < e; ++i)
                visit(i);
            continue;
        }
        visit(i++);
    }
}

} // namespace traceanl
