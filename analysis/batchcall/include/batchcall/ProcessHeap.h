// ProcessHeap.h -- the allocator's set-up for a process that calls one sample and ends.
#pragma once

namespace batchcall {

/// Keeps every allocation in one heap that is never given back, its memory in large pages where
/// the system lends them. Called first thing in main, before anything large is allocated.
void SetUpProcessHeap();

} // namespace batchcall
