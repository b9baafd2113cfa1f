// Numerical kit: NUMKIT_WIDE marks a function that is also built for the wider vector unit of
// AVX2, the processor's choice made when the program starts. Only loops the compiler vectorises by
// itself gain; the operations stay the same ones on the same values (no fused multiply-add), so
// results are the same bit for bit on every processor.
#pragma once

#if defined(__x86_64__) && defined(__ELF__) && defined(__has_attribute)
#if __has_attribute(target_clones)
#define NUMKIT_WIDE __attribute__((target_clones("avx2", "default")))
#endif
#endif
#ifndef NUMKIT_WIDE
#define NUMKIT_WIDE
#endif
