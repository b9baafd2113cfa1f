// ZQIPC.cpp -- the client library's calls, on the program's one session.
#include <scanlink/Zqipc.h>

#include <os/Registry.h>
#include <os/Regstore.h>

// Exposes the scan-controller session as plain functions, nearly all of them passing straight
// through to the one object TheScanlink() returns, so every caller shares its window, tag book and
// decoded record. The state getters answer from the record last given to
// ZQIPC_GetInstrumentParameters(), which must therefore run first. Reading the instrument
// identifier bypasses the session and goes to the registry.
void ZQIPC_SendTaskHandle(ScanlinkWindow* window)
{
    TheScanlink().SetWindow(window);
}

// Does the same as ZQIPC_SendTaskHandle(): there is one window, and the later call wins.
void ZQIPC_RecvTaskHandle(ScanlinkWindow* window)
{
    TheScanlink().SetWindow(window);
}

void ZQIPC_Pause()
{
    TheScanlink().Pause();
}

void ZQIPC_Resume()
{
    TheScanlink().Resume();
}

void ZQIPC_Stop()
{
    TheScanlink().Stop();
}

int ZQIPC_DoSCLCommand(const char* name, std::uint32_t tag)
{
    return TheScanlink().DoSCLCommand(name, tag);
}

int ZQIPC_DoCAECommand1()
{
    return TheScanlink().DoCAECommand1();
}

void ZQIPC_GetInstrumentParameters(const void* answer, int* readings, float* temperature, std::string* text)
{
    TheScanlink().GetInstrumentParameters(answer, readings, temperature, text);
}

int ZQIPC_OnFirstConnectToPelix(std::string* text, int* error)
{
    return TheScanlink().OnFirstConnectToPelix(text, error);
}

int ZQIPC_PelixAcquiringData()
{
    return TheScanlink().PelixAcquiringData();
}

int ZQIPC_PelixPausing()
{
    return TheScanlink().PelixPausing();
}

int ZQIPC_PelixDownOrReboot()
{
    return TheScanlink().PelixDownOrReboot();
}

std::uint32_t ZQIPC_GetCurTagID()
{
    return TheScanlink().GetCurTagID();
}

int ZQIPC_GetCurErrorState(int* code, int* error, int* node, int* nodeCode, int unused)
{
    return TheScanlink().GetCurErrorState(code, error, node, nodeCode, unused);
}

int ZQIPC_GetPelixInfoMessage(std::string* text)
{
    return TheScanlink().GetPelixInfoMessage(text);
}

int Tavik_ReadInstrumentID(std::string* text)
{
    auto id = os::Registry::getString(std::string(kRegstoreRoot) + "\\Corvex", "InstrumentID");
    if (!id || id->empty()) {
        // On failure the text holds a message instead of an identifier, so callers must check the
        // return value before using it. An empty stored value counts as not set.
        if (text)
            *text = "The instrument identifier is not set (InstrumentID)";
        return 0;
    }
    if (text)
        *text = *id;
    return 1;
}
