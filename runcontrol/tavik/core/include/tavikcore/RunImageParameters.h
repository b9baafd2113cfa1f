// RunImageParameters.h -- the values of "Run Image Attributes": colour-scaling window, update
// frequency, noise rows and thresholds, spectral separation and normalisation, as one
// "Run Image Parameters" record of 3 integers and 5 strings.
#pragma once

#include <ui/Types.h>

#include <string>

struct CRunImageParameters {
    enum { kInts = 3, kStrs = 5 };

    int m_nWindowRows = 300; // 10 to 500
    int m_nUpdateFrequency = 5; // seconds, 1 to 600
    int m_nNoiseRows = 300; // 0 to 500
    BOOL m_bHideBelowNoise = TRUE;
    BOOL m_bSpectralSeparation = FALSE;
    float m_fRawNoiseMultiplier = 2.5f;
    float m_fSeparatedNoiseMultiplier = 2.5f;
    BOOL m_bNormalise = FALSE;

    /// The record: integers (checks 1319, 1320, 1321), strings ("%d" x 3, "%f" x 2).
    void ToRecord(int* ints, std::string* strs) const;
    /// Reads a record; the counts are held to the ranges the dialog accepts.
    void FromRecord(const int* ints, const std::string* strs);
    /// Empty when every count lies in its range, else the message of the first that does not.
    std::string Check() const;
};
