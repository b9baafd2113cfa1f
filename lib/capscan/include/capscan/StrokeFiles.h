// StrokeFiles.h -- recorded strokes read off-line, per-capillary dumps, location dumps and the build check.
#pragma once

#include <cstdio>

#include <pktcodec/Pktcodec.h>

#include "capscan/Irsp.h"

/// Round trips (stroke pairs) in a recorded scan file: strokes read until the first that cannot be
/// read, halved. Kind by extension, without regard to case: .dat records, .pmt whole packets,
/// .raw/.pbk raw scan files; .gel and anything else give 0.
int FigureOutNumRoundTrips(const char* path);
/// One .dat record: GetHeaderSize bytes, then NumOfRemaining bytes; non-zero when both were whole.
int GetNextRecord(std::FILE* file, CPktcodec& packet);
/// The next stroke of the file into the packet (the reader keeps one file open per process).
/// restart non-zero starts afresh. 0 at the end, on a failed read (the file is then closed) or for a
/// file kind without strokes.
int LoadNextStroke(const char* path, CPktcodec& packet, int restart);
/// Reads strokes 1..n so that the next LoadNextStroke on the path gives stroke n + 1; 0 for n < 1
/// or when a read failed.
int GoToStrokeNumber(const char* path, int n);
/// For each capillary with flag 1: the sums of 2 (width / 2) + 1 samples around its channel-0 and
/// channel-1 centres, "%d %d " to its file; a reverse stroke ends each line. Samples outside the
/// packet count as 0.
void DumpData(const IRSP_TYPE* packet, const int* flags, const ZQCapLoc& loc, std::FILE** files, int width);
/// Writes "CapLoc.txt" in the working folder: capillary, forward and reverse centre pixels.
void OutputLocatn(const ZQCapLoc& forward, const ZQCapLoc& reverse);
/// This library is the 96-capillary build: true for false; for true it shows
/// "Instrument Type conflict with Capscan.dll !" and gives false.
bool Is_384_Capscan_DLL(bool want384);
