// Attributes.h -- one plate record as program code reads it, and the keys the catalog has no
// variable for.
#pragma once

#include <string>
#include <vector>

/// The record as the run-control program reads it (the attached members of the catalog box).
struct CAttributes {
    CAttributes() = default;
    explicit CAttributes(int wells);
    void clear(int wells);

    std::string csPlateID, csPlateSetID, csRunID, csTransferList, csInstrumentID;
    int nRecordKind = 0;
    std::string csChemistryName; // left empty by the catalog
    std::string csBase[4], csDye[4], csFilter[4], csBeamsplitter[3];
    std::string csLaserMode, csApplication;
    std::vector<std::string> csaSampleNames, csaFileNames, csaFinalFileNames, csaMarkerNames;
    std::string csChemistry, csComment, csBarCode, csBaseCaller;
    float fInjectionVoltage = 0;
    int nInjectionTime = 0;
    float fRunVoltage = 0;
    int nRunTime = 0;
    float fRunTemperature = 0;
    int nLaserModeIndex = 0;
    int nPMTVoltage[4] = {0, 0, 0, 0};
    int nNumInjections = 0;
    float fIntervalVoltage = 0;
    int nIntervalTime = 0;
    std::string csMarkerName, csPlateSet, csIndexPositions;
    int nDefaultIndex = 0;
};

/// Plate-level and per-well keys of a plate sheet the catalog keeps as they came, in order.
struct CRecordExtras {
    explicit CRecordExtras(int wells = 96) : wellKeys(std::size_t(wells)), wellValues(std::size_t(wells)) { }
    void clear(int wells)
    {
        plateKeys.clear();
        plateValues.clear();
        wellKeys.assign(std::size_t(wells), {});
        wellValues.assign(std::size_t(wells), {});
    }
    std::vector<std::string> plateKeys, plateValues;
    std::vector<std::vector<std::string>> wellKeys, wellValues;
};
