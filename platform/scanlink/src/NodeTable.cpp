// NodeTable.cpp -- the instrument's nodes, their codes and the texts of their error words.
#include <scanlink/NodeTable.h>

#include <cstdio>
#include <iterator>

namespace {

constexpr NodeInfo kNodes[kNodeCount] = {
    {"Adaq", 47, 7, 48},  {"Beam", 57, 9, 58},  {"CMon", 59, 5, 60},
    {"Ephv", 45, 6, 46},  {"Fltr", 55, 10, 56}, {"Intc", 51, 12, 52},
    {"Scan", 53, 11, 54}, {"Tmpr", 49, 8, 50},  {"PDio", 71, 66, 72},
};

struct BitText {
    std::uint16_t mask;
    const char* text;
};

constexpr BitText kPreampBits[] = {
    {0x1, "The offset calibration for preamp channel #1 failed."},
    {0x2, "The offset calibration for preamp channel #2 failed."},
    {0x4, "The full scale calibration for preamp channel #1 failed."},
    {0x8, "The full scale calibration for preamp channel #2 failed."},
    {0x10, "The linearity test for preamp channel #1 failed."},
    {0x20, "The linearity test for preamp channel #2 failed."},
    {0x8000, "An unknown command was just sent to the preamp board."},
};

constexpr BitText kBeamBits[] = {
    {0x1, "Cannot move the laser shutter to cover the home switch"},
    {0x2, "Cannot move the laser shutter to uncover the home switch"},
    {0x4, "Cannot move the primary beam splitter to cover the flag"},
    {0x8, "Cannot move the primary beam splitter to uncover the flag"},
};

constexpr BitText kEphvBits[] = {
    {0x1, "Electrophoresis Voltage has been shut off"},
    {0x2, "DANGER! HV power supply is on when it should be off. Call service!"},
    {0x4, "A High Voltage interlock is open"},
    {0x8, "Electrophoresis Voltage could not maintain setpoint"},
    {0x10, "Electrophoresis Voltage was above setpoint"},
    {0x20, "Electrophoresis Current above 3000uA maximum. Check Gel concentration and Voltage level"},
    {0x4000, "Out of range data sent to HV board, setpoint not changed"},
    {0x8000, "An unknown command was sent to the HV controller"},
    {0x200, "High Voltage self test failure - A/D converter"},
    {0x400, "High Voltage self test failure - +10 volt reference"},
    {0x800, "High Voltage self test failure - Voltage D/A converter"},
    {0x1000, "High Voltage self test failure - Current D/A converter"},
    {0x2000, "High Voltage self test failure - +5V supply voltage"},
};

constexpr BitText kFltrBits[] = {
    {0x1, "Filter 1 cannot get home"},
    {0x2, "Filter 2 cannot get home"},
    {0x4, "Filter 1 was commanded to move to uncover the home sensor but the home sensor is still covered"},
    {0x8, "Filter 2 was commanded to move to uncover the home sensor but the home sensor is still covered"},
};

constexpr BitText kScanBits[] = {
    {0x1, "The secondary beam splitter can't move to uncover the home sensor"},
    {0x2, "Cannot move the secondary beam splitter to cover the home sensor"},
    {0x4, "Cannot find both edges of the stage flag moving the motor on course steps"},
    {0x8, "Cannot find both edges of the stage flag moving the motor on fine steps"},
    {0x10, "The inside edge of the stage flag was found but was unable to uncover flag.  Flag was found "
           "covered but "
           "should be uncovered.  Stage was driven using course drive steps."},
    {0x20, "The inside edge of the stage flag was found but was unable to uncover flag.  Flag was found "
           "covered but "
           "should be uncovered.  Stage was driven using fine drive steps."},
    {0x40, "Scan stage motor can't get to home sensor"},
    {0x80, "The end of travel for the focus motor was encountered moving the stage toward the arrays."},
    {0x100, "The end of travel for the focus motor was encountered moving the stage away from the arrays."},
    {0x200, "Unable to find home position"},
    {0x400, "Command sent during while scanning.   Command ignored."},
    {0x800, "Number of steps to move focus during scan too big."},
};

constexpr BitText kTmprBits[] = {
    {0x1, "The temperature is not at setpoint"},
    {0x2, "Power to the heaters has been lost"},
    {0x4, "Power to the Coolers has been lost"},
    {0x8, "The temperature control is off"},
    {0x10, "The electrophoresis compartment door is open"},
    {0x20, "A temperature sensor is bad, oven has been shut down"},
    {0x40, "Heaters on; temperture not rising.  Oven shut down!"},
    {0x80, "One or more of the TE Coolers has failed"},
    {0x4000, "Out of range data sent to tmpr, setpoint not changed"},
    {0x8000, "Unknown command was sent to Temperature controller"},
    {0x200, "Self test failure - A/D ground input test"},
    {0x400, "Self test failure - A/D 1K reference test"},
    {0x800, "Self test failure - A/D 10K reference test"},
    {0x1000, "Self test failure - A/D Maximum reference test"},
};

struct CodeText {
    std::uint16_t code;
    const char* text;
};

// Row numbers matter: they are part of the "Intc error %d" text. The last row matches a zero word.
constexpr CodeText kIntcCodes[] = {
    {1, "No Air flow in Blue Laser. Laser shut off."},
    {2, "Green Laser did not turn on"},
    {3, "Green Laser over temperature"},
    {16, "Blue Laser Not on"},
    {17, "Blue laser power is low"},
    {18, "Blue laser idle.  Remove idle command from macro"},
    {19, "Laser Shutter Failure. All Lasers turned off"},
    {33, "Anode stage not down. Sensor 1"},
    {34, "Anode stage not down. Sensor 2"},
    {36, "Anode stage not up. Sensor 3"},
    {37, "Anode stage not up. Sensor 2"},
    {38, "Anode stage not up. Sensor 1"},
    {42, "Anode door open. Sensor 1"},
    {43, "Anode door open. Sensor 2"},
    {44, "Anode door open. Dual mechanical switch"},
    {47, "Cannot lower anode stage with pressure on"},
    {48, "Anode step not completed within time limit"},
    {64, "Cathode door open. Sensor 1"},
    {65, "Cathode door open. Sensor 2"},
    {66, "Cannot lower cathode stage with pressure on"},
    {67, "Wrong Container on cathode stage"},
    {68, "Cathode Stage Not Down"},
    {69, "Cathode Stage Not Up"},
    {72, "No Container on cathode stage.  Stage cannot be raised"},
    {73, "Cathode step not completed within time limit"},
    {74, "CapArray hldr UP"},
    {75, "No Container on cathode stage after lowering stage."},
    {80, "Z_Unlock Fails"},
    {81, "Z_Lock Fails"},
    {82, "Idxr fails - L/R"},
    {83, "Idxr fails - F/B"},
    {84, "Array stg lower"},
    {85, "Array stg raise"},
    {86, "Use Index 1 - 4"},
    {87, "Idx not at POS 1"},
    {88, "Idx not at POS 2"},
    {89, "Idx not at POS 3"},
    {90, "Idx not at POS 4"},
    {96, "Electrophoresis Compartment Door Open"},
    {97, "Filter Door Open"},
    {98, "Interlock System Failure; Service Door"},
    {99, "Interlock System Failure; Anode Stage"},
    {100, "Interlock System Failure; Cathode Stage"},
    {101, "Interlock System Failure; HV readback."},
    {102, "Interlock System Failure; Interlock open when all doors closed."},
    {128, "Clamp Locked"},
    {129, "Clamp is neither unlocked nor locked (unknown position)"},
    {130, "Clamp is unlocked"},
    {131, "Anode cover not locked"},
    {160, "No LED display; a connection may be loose"},
    {192, "Low-pressure supply is low"},
    {193, "High-pressure supply is low"},
    {194, "Pressure not vented"},
    {196, "Compressed air supply is low"},
    {198, "High-pressure supply is too high.  Pressure not applied."},
    {224, "Pressure is on:  Cannot perform requested action"},
    {225, "A command was issued while a command was in progress"},
    {255, "An unknown command was sent to the interface board"},
    {0, "Error value not found"},
};
static_assert(std::size(kIntcCodes) == 59);

std::string nodeText(const char* node, const char* text)
{
    return std::string(node) + " - " + text;
}

template <std::size_t N>
void addBitTexts(std::vector<std::string>& texts, const char* node, const BitText (&rows)[N],
                 std::uint16_t word)
{
    for (const BitText& row : rows)
        if (word & row.mask)
            texts.push_back(nodeText(node, row.text));
}

} // namespace

const NodeInfo* NodeAt(int node)
{
    return node >= 0 && node < kNodeCount ? &kNodes[node] : nullptr;
}

int NodeIndexOfCode(std::uint32_t code)
{
    for (int i = 0; i < kNodeCount; ++i)
        if (kNodes[i].command == code || kNodes[i].state == code || kNodes[i].answer == code)
            return i;
    return kNoNode;
}

std::vector<std::string> NodeErrorTexts(int node, std::uint16_t word)
{
    std::vector<std::string> texts;
    const NodeInfo* info = NodeAt(node);
    if (!info)
        return texts;
    const std::string name = info->name;
    if (name == "Adaq" || name == "PDio")
        addBitTexts(texts, info->name, kPreampBits, word);
    else if (name == "Beam")
        addBitTexts(texts, info->name, kBeamBits, word);
    else if (name == "Ephv")
        addBitTexts(texts, info->name, kEphvBits, word);
    else if (name == "Fltr")
        addBitTexts(texts, info->name, kFltrBits, word);
    else if (name == "Scan")
        addBitTexts(texts, info->name, kScanBits, word);
    else if (name == "Tmpr")
        addBitTexts(texts, info->name, kTmprBits, word);
    else if (name == "CMon") {
        char text[64];
        std::snprintf(text, sizeof text, "%s - Error Code %x", info->name, word);
        texts.push_back(text);
    } else if (name == "Intc") {
        for (std::size_t row = 0; row < std::size(kIntcCodes); ++row) {
            if (kIntcCodes[row].code != word)
                continue;
            texts.push_back("Intc error " + std::to_string(row));
            texts.push_back(nodeText(info->name, kIntcCodes[row].text));
            break;
        }
    }
    return texts;
}
