// SampleRecord.h -- the decoded content of one sample data file: the standard-header fields the
// batch base caller uses and the keys of the extended header, base-calling results included.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace batchcall {

/// The base-calling results of a sample, kept in the extended header.
struct AnalysisRecord {
    std::string baseCaller; ///< "BASE CALLER"
    std::int16_t basesCalled = 0; ///< "BASES CALLED"
    std::int32_t endGoodSequence = 0, endSequence = 0, endTraceProcessing = 0, endSignal = 0, endRawData = 0;
    float qualityIndex = 0;
    std::vector<float> qualityScores;
    std::vector<std::int32_t> baseDescriptors;
    std::vector<std::array<float, 4>> relativeStrengths; ///< channels 1 to 4, one record per base
    std::string sequence;
    std::vector<std::int32_t> peakPositions;
    std::int32_t startGoodSequence = 0, startSequence = 0, startTraceProcessing = 0, startSignal = 0,
                 startRawData = 0;
    std::int32_t zonesMeasured = 0;
    std::vector<std::int32_t> zoneStartPoints, zoneEndPoints;
    std::array<std::vector<std::int32_t>, 4> signal, noise; ///< channels 1 to 4
    std::string basecallError;
    std::int32_t spacingBasesMeasured = 0;
    std::vector<float> spacingFwhm;
    std::vector<std::int32_t> spacingGaps, spacingPositions;
    std::int32_t currentFixAreas = 0;
    float specSepOverallQuality = 0;
    std::vector<float> specSepQualityValues;
    std::int32_t specSepDepth = 0;
    std::vector<std::int32_t> psdNumberOfPoints;

    friend bool operator==(const AnalysisRecord&, const AnalysisRecord&) = default;
};

struct ChannelChemistry {
    std::string base, dye, filter;
    friend bool operator==(const ChannelChemistry&, const ChannelChemistry&) = default;
};

/// Offsets of the fifteen 32-bit header words, in the order the record holds them.
inline constexpr std::array<std::size_t, 15> kHeaderWordOffsets = {54,  58,  66,  62,  70,  74,  78, 82,
                                                                   266, 270, 274, 278, 282, 286, 290};

struct SampleRecord {
    std::string plateId, sampleName, comment, chemistryName, chemistryApplication, beamSplitterA,
        beamSplitterB;
    std::uint8_t laserMode = 0;
    std::array<ChannelChemistry, 4> channels;
    std::string barCode, machineId, wellId;
    std::int32_t plateColumns = 0, plateRows = 0;
    AnalysisRecord analysis;
    std::array<std::uint32_t, 15> headerWords{}; ///< raw words at kHeaderWordOffsets
    std::array<float, 16> matrix{}; ///< spectral-separation matrix, row after row
    std::array<std::uint8_t, 30> operatorBytes{};
    std::array<std::array<char, 10>, 4> baseOrder{}; ///< the first letter of each is its channel's base
    std::array<std::uint8_t, 22> instrumentId{};
    std::array<std::uint8_t, 30> bytes420{};
    std::array<std::uint8_t, 6> runId{};
    bool saturated = false, processed = false;
    float version = 0;
    std::uint32_t runStartTime = 0, runStopTime = 0;
    std::int32_t numberOfLines = 0, scanRateCode = 0;
    std::uint8_t capillaryCount = 0, capillaryUsage = 0;

    /// Base-order field c (0..3) as text: its bytes up to the first zero, at most 10.
    std::string BaseOrderText(int c) const;

    friend bool operator==(const SampleRecord&, const SampleRecord&) = default;
};

} // namespace batchcall
