// StepTables.h -- the protocol tables of one application whose protocol "Run" is the step a test
// gives, with the protocols every application must have.
#pragma once

#include <tavikcore/MacrosAndApps.h>

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

// Writes Protocols.ini, Macro.ini and instructions.ini into `folder` (ending in '/'), loads them
// into `tables` and returns the index of "Run".
inline int loadStepTables(const std::string& folder, std::unique_ptr<CMacrosAndApps>& tables,
                          const std::string& script, const std::string& abort = "hv 0",
                          const std::string& specifier = "s")
{
    static const char* required[] = {"Inject Samples and Run", "Matrix Fill and Prerun", "Prerun Only",
                                     "Store Capillaries",      "Replace Capillaries",    "Focus Capillaries"};
    std::string protocols = "[Applications]\nSeq\t" + specifier + "\n[Seq Protocols]\nN/A\t2000000\n";
    std::string macros = "[Sleep After Run]\nTMPR 25\n[Abort: Sleep After Run]\nhv 0\n";
    std::string instructions;
    for (const char* name : required) {
        protocols += std::string(name) + "\t0000000\n";
        macros += std::string("[").append(name) + "]\nuser\n[Abort: " + name + "]\nhv 0\n";
        instructions += std::string("[").append(name) + "]\ntext\n";
    }
    protocols += "Run\t0000001\n";
    macros += "[Run]\n" + script + "\n[Abort: Run]\n" + abort + "\n";
    std::ofstream(folder + "Protocols.ini") << protocols;
    std::ofstream(folder + "Macro.ini") << macros;
    std::ofstream(folder + "instructions.ini") << instructions << "[Run]\ntext\n";
    tables = std::make_unique<CMacrosAndApps>(folder);
    EXPECT_TRUE(tables->LoadProtocols());
    EXPECT_TRUE(tables->LoadMacros());
    tables->SetCurrentApplication(0);
    return CMacrosAndApps::GetProtocolCount() - 1;
}
