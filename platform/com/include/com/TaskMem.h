// TaskMem.h -- the task allocator: memory one side of an interface allocates and the other frees.
#pragma once

#include <cstddef>

void* CoTaskMemAlloc(std::size_t size);
void CoTaskMemFree(void* block);
