// OnLineDB.h -- the run-control program's records for the next run in the scan controller's
// status database: the standard headers and the file names its data-file task takes.
#pragma once

/// Writes `length` bytes of `buffer` into section `section` of the running scan controller's
/// status database (0: the per-capillary standard headers, 1: the 256-byte file-name slots); the
/// rest of the section is left as it was. `reserved` is the caller's 1 and changes nothing.
/// Nonzero when written; 0 when no scan controller keeps the database, the section is not 0 or
/// 1, the length is negative, or the record is longer than its section (a run of more than 96
/// capillaries cannot be recorded).
int ZQIPC_WriteOnLineDB(const void* buffer, int length, int reserved, int section);
