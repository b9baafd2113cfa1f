// main.cpp -- batchcall: base-calls sample files in batch through base-calling plug-ins.
#include "batchcall/BatchContext.h"
#include "batchcall/ProcessHeap.h"
#include "batchcall/ServeSamples.h"

#include <os/FileIo.h>
#include <os/RegularFile.h>
#include <ruvex/Ruvex.h>
#include <scfserver/Scfserver.h>

#include <ui/ConsoleMessageBox.h>

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

// One run of the program once its heap is set up: in this process, or in a child of the warm parent.
int runBatchcall(int argc, char** argv)
{
    using namespace batchcall;
    {
        const os::RegularFile log = os::openRegularFile(StartUpLogPath(), O_WRONLY | O_CREAT | O_TRUNC);
        if (log)
            (void)os::writeAll(log.fd.get(), "Starting Batchcall.exe\n");
    }
    // The SCF and ABIF exports create their files through the trace-file servers linked in.
    scfserver::registerClassObject();
    ruvex::registerClassObject();
    BatchContext context(true);
    std::string arguments;
    for (int i = 0; i < argc; ++i)
        arguments += os::printableText(argv[i] ? argv[i] : "") + "\n"; // a line an argument
    context.AppendStartUpLog(arguments);

    // A person at a terminal answers the boxes; a run under -E, or without a terminal, must never
    // wait for one: its boxes are printed, logged and answered at once.
    ui::setMessageBoxHandler(ui::consoleMessageBoxHandler(
        {[&context] { return ::isatty(STDIN_FILENO) && !context.logToFile; },
         [&context](std::string_view text) { context.AppendStartUpLog(std::string(text)); }, stdin, stderr}));

    context.patterns = {{"*.esd", 0, {}, 0}, {"*.rsd", 0, {}, 0}};
    const int result = context.RunFromCommandLine(argc, argv);
    ui::setMessageBoxHandler({});
    // What the run printed must have got out: a full disk fails the run like any output.
    return os::endProgram("batchcall", result ? 0 : 1);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], batchcall::kServeSamplesArgument) == 0)
        return batchcall::ServeSamples(runBatchcall);
    batchcall::SetUpProcessHeap();
    return runBatchcall(argc, argv);
}
