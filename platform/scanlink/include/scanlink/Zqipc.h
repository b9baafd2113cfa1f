// Zqipc.h -- the calls the run-control program makes of the scan-controller client library; each
// forwards to the program's one ScanlinkSession.
#pragma once

#include <scanlink/ScanlinkSession.h>

#include <cstdint>
#include <string>

void ZQIPC_SendTaskHandle(ScanlinkWindow* window);
void ZQIPC_RecvTaskHandle(ScanlinkWindow* window);
void ZQIPC_Pause();
void ZQIPC_Resume();
void ZQIPC_Stop();
int ZQIPC_DoSCLCommand(const char* name, std::uint32_t tag);
int ZQIPC_DoCAECommand1();
void ZQIPC_GetInstrumentParameters(const void* answer, int* readings, float* temperature, std::string* text);
int ZQIPC_OnFirstConnectToPelix(std::string* text, int* error);
int ZQIPC_PelixAcquiringData();
int ZQIPC_PelixPausing();
int ZQIPC_PelixDownOrReboot();
std::uint32_t ZQIPC_GetCurTagID();
int ZQIPC_GetCurErrorState(int* code, int* error, int* node, int* nodeCode, int unused);
int ZQIPC_GetPelixInfoMessage(std::string* text);
/// The instrument identifier the scan controller published; FALSE (0) with an error text.
int Tavik_ReadInstrumentID(std::string* text);
