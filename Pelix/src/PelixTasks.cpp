// PelixTasks.cpp -- the process's tasks.
#include <pelix/PelixTasks.h>

#include <pelix/PelixIPC.h>

PelixTasks::PelixTasks() : ipc(std::make_unique<PelixIPC>()) { }

PelixTasks::~PelixTasks() = default;

PelixTasks& Tasks()
{
    // Never destroyed: a task thread left running detached at shutdown may still reach its task.
    static PelixTasks* tasks = new PelixTasks;
    return *tasks;
}
