// FuzzBasecallIni.cpp -- arbitrary bytes as basecall.ini (its [Base Callers], [Default] and
// [General] sections) and as dyeMethod1.ini; no plug-in is ever loaded.
#include <batchcall/BaseCallerManager.h>
#include <batchcall/BatchContext.h>
#include <testkit/MemoryFile.h>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    testkit::MemoryFile memory("ini", std::as_bytes(std::span(data, size)));
    if (!memory.ok())
        return 0;
    std::vector<std::pair<std::string, std::string>> list;
    batchcall::ParseBaseCallerList(batchcall::SectionLines("Base Callers", memory.path()), list);
    (void)batchcall::SectionLines("Default", memory.path());
    batchcall::BatchContext context(true);
    batchcall::BaseCallerManager manager(context);
    manager.ReadGeneralSettings(memory.path());
    manager.dyeMatrixFiles = {memory.path()};
    manager.ReadDyeMatrix();
    return 0;
}
