// imag/ImgInfo.h -- the flat directory record of one image, copied whole between images, documents
// and the graphs that show their profiles. Header-only: users need no part of the image library.
#pragma once

#include <core/Rational.h>

#include <cstdint>
#include <vector>

struct ImgInfo {
    std::uint16_t format = 0; // byte order of the file: 1 big-endian ("MM"), 0 little-endian
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t samplesPerPixel = 0;
    std::uint32_t bitsPerSampleCount = 0; // the number of values in bitsPerSample
    std::vector<std::uint16_t> bitsPerSample;
    std::uint16_t planarConfiguration = 0;
    std::uint16_t photoInterpretation = 0;
    std::uint32_t stripCount = 0; // the number of values in stripOffsets
    std::uint32_t firstStripOffset = 0;
    std::vector<std::uint32_t> stripOffsets;
    std::uint16_t maxSampleValue = 0;
    std::uint16_t minSampleValue = 0;
    Rational xResolution{0, 0};
    Rational yResolution{0, 0};
    std::uint16_t resolutionUnit = 0;
    std::uint16_t orientation = 0;
    Rational xPosition{0, 0};
    Rational yPosition{0, 0};
    std::uint16_t compression = 0;
    char dateTime[128] = {};
    std::int32_t dataType = 0; // FileTag
    Rational scalePixel{0, 0};
    char fileUnits[128] = {};
    char prepTime[128] = {};
    char prepDate[128] = {};
    char labName[128] = {};
    char sampleInfo[4096] = {};
    char artist[128] = {};
    std::uint16_t colorTable[17] = {}; // entries 0 to 15 from the file; 16 carried along by copies
    std::uint32_t colorTableOffset = 0; // the ColorTable entry's value field as read
    std::uint32_t colorTableCount = 0; // ColorTable values in the file
    char fileName[1024] = {};
    std::uint32_t fileSize = 0;
    char make[128] = {};
    char model[128] = {};
    char software[128] = {};
    std::uint16_t originalFormat = 0; // the byte order flag as read, coded as `format`
};
