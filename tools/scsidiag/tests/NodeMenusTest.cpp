// NodeMenusTest.cpp -- the high-voltage and oven menus: what their items send, and how readings and
// error words are shown, over a board whose answers a test sets.
#include <scsidiag/Scsidiag.h>

#include <os/Clock.h>
#include <testkit/TempRoot.h>

#include <gtest/gtest.h>

#include <map>

#include "FakeTarget.h"

using namespace scsidiag;
using namespace scsidiagtest;

namespace {

/// A node behind the scan controller: polls answer idle, a result NV answers `results[nv]`.
class Board : public ::testing::Test {
protected:
    void SetUp() override
    {
        os::setClock(&clock);
        target.echo = [this](const Bytes& request) {
            const std::uint16_t nv = os::loadLE16(request, 26);
            Bytes data(28);
            if (nv == 6 || nv == 8)
                data[0] = std::byte{2};
            else if (const auto it = results.find(nv); it != results.end())
                data = it->second;
            Bytes body(8 + data.size());
            os::storeLE16(body, 0, os::loadLE16(request, 24));
            os::storeLE16(body, 2, nv);
            os::storeLE16(body, 4, silent ? 0x81 : 1);
            os::storeLE16(body, 6, static_cast<std::uint16_t>(data.size()));
            std::copy(data.begin(), data.end(), body.begin() + 8);
            return packet(0x80, 0x80, body);
        };
        program =
            std::make_unique<Scsidiag>(console, [this](int) { return scsi::makeInProcessPort(target); });
        program->settings().target = 4;
        program->layer().openPort();
    }
    void TearDown() override { os::setClock(nullptr); }

    std::string keys(const std::string& k)
    {
        console.feed(k);
        try {
            program->commandLoop();
        } catch (const ProgramEnd&) { }
        return console.take();
    }
    /// The data of the last packet sent to `nv`.
    Bytes sentTo(std::uint16_t nv) const
    {
        for (auto it = target.sent.rbegin(); it != target.sent.rend(); ++it)
            if (os::loadLE16(*it, 26) == nv)
                return Bytes(it->begin() + 32, it->end());
        return {};
    }
    static Bytes reading(std::uint16_t word, std::size_t at = 1, std::size_t size = 28)
    {
        Bytes d(size);
        os::storeBE16(d, at, word);
        return d;
    }

    testkit::TempRoot root;
    os::ScaledClock clock{0.0001}; // the 300 ms pauses between polls
    FakeTarget target;
    std::map<std::uint16_t, Bytes> results;
    bool silent = false;
    ScriptConsole console;
    std::unique_ptr<Scsidiag> program;
};

} // namespace

TEST_F(Board, HighVoltageDiagnosticsScaleTheirValuesAndReadings)
{
    struct Case {
        std::string item;
        std::string value;
        std::vector<int> sent; // data bytes from 1
        std::uint16_t reading;
        std::string shown;
    };
    const Case cases[] = {
        {"3",
         "20000",
         {0x0F, 0xA0},
         4000,
         "     = 10000 mVolts at TP6; the voltage setpoint DAC output\n     = 20000 Volts at the High "
         "Voltage output\n"},
        {"3", "85536", {0x0F, 0xA0}, 4000, "     = 4000 ADC counts\n"}, // taken modulo 65536 first
        {"4", "3000", {0x0F, 0xA0}, 4000, "     = 3000 uAmps Max limit at the High Voltage output\n"},
        {"5", "3", {2}, 77, "The ADC reading is = 77 counts\n"},
    };
    for (const Case& c : cases) {
        results[0x20] = reading(c.reading);
        const std::string out = keys("i51\n6\n" + c.item + "\n" + c.value + "\n255\n99\n");
        const Bytes sent = sentTo(0x1F);
        ASSERT_GE(sent.size(), 1 + c.sent.size());
        for (std::size_t k = 0; k < c.sent.size(); ++k)
            EXPECT_EQ(std::to_integer<int>(sent[1 + k]), c.sent[k]) << c.item << " " << c.value;
        EXPECT_NE(out.find(c.shown), std::string::npos) << out;
        EXPECT_NE(out.find("\nUnknown Command\n\n"), std::string::npos); // 255 leaves with the text
    }
    EXPECT_EQ(std::to_integer<int>(sentTo(0x1F)[0]), 0x26);
}

TEST_F(Board, ErrorWordsShowTheirRowsInTableOrder)
{
    struct Case {
        std::string menu;
        std::uint16_t word;
        std::string shown;
    };
    const Case cases[] = {
        {"51\n1\n20000\n", 0x0005,
         "ERROR CONDITION(s):  error status = 5 hex\n    Electrophoresis Voltage has been shut off\n"
         "    A High Voltage interlock is open\n\n1. Set Voltage"},
        {"51\n1\n20000\n", 0x0100, "ERROR CONDITION(s):  error status = 100 hex\n\n1. Set Voltage"},
        {"51\n1\n20000\n", 0, "ERROR CONDITION(s):  error status = 0 hex\n   No Errors\n\n1. Set Voltage"},
        {"52\n1\n\n", 0x0100, "Temperature Setpoint  = 0.00 degC\n\n1. Set Temperature"},
        {"52\n1\n\n", 0x0041,
         "degC\n    The temperature is not at setpoint\n    Heaters on; temperture not rising.  Oven shut "
         "down!\n\n"},
    };
    for (const Case& c : cases) {
        results[0x2E] = reading(c.word, 1, 20);
        results[0x32] = reading(c.word, 1, 20);
        const std::string out = keys("i" + c.menu + "255\n99\n");
        EXPECT_NE(out.find(c.shown), std::string::npos) << out;
    }
    // Set Voltage sends its sub-command and the value high byte first.
    const Bytes sent = sentTo(0x31);
    EXPECT_EQ(std::to_integer<int>(sentTo(0x2D)[0]), 1);
    EXPECT_EQ(os::loadBE16(sentTo(0x2D), 1), 20000);
    EXPECT_EQ(os::loadBE16(sent, 1), 4400);

    silent = true;
    const std::string out = keys("i51\n5\n255\n99\n");
    EXPECT_NE(out.find("\n*** ECHELON NETWORK ERROR, BOARD IS NOT COMMUNICATING - STATUS UNKNOWN ***\n"),
              std::string::npos);
}

TEST_F(Board, OvenDeviationIsSignedInTheStatusAndUnsignedInThePidReadOut)
{
    Bytes status(20);
    os::storeBE16(status, 3, 4400);
    os::storeBE16(status, 7, static_cast<std::uint16_t>(-50));
    results[0x32] = status;
    std::string out = keys("i52\n3\n255\n99\n");
    EXPECT_NE(out.find("Temperature Setpoint  = 44.00 degC\n"), std::string::npos) << out;
    EXPECT_NE(out.find("Error from setpoint   = -0.50 degC\n"), std::string::npos);

    Bytes pid(28);
    os::storeBE16(pid, 1, 500);
    os::storeBE16(pid, 3, static_cast<std::uint16_t>(-50));
    results[0x24] = pid;
    out = keys("i52\n4\n22\n255\n99\n");
    EXPECT_NE(out.find("The Error from setpoint = 65486 1/100s Deg C\n"), std::string::npos) << out;
    EXPECT_NE(out.find("The Heater PWM = 500 out of 1000\n"), std::string::npos);
    EXPECT_EQ(std::to_integer<int>(sentTo(0x23)[0]), 0x33);
    EXPECT_NE(keys("i52\n255\n99\n").find("\nUnknown Command \n\n"), std::string::npos);
}
