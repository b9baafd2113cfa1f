// PluginChild.h -- the plug-in as one of the callers a base-caller benchmark runs in a child process
// of its own, shared by bench_callplug and bench_seqfit.
#pragma once

#include "CallplugHost.h"

#include <benchpeer/CallerRun.h>
#include <qksynth/SynthTrace.h>

#include <dlfcn.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace callplughost {

/// The child opens the plug-in at module into plugin (saying why when it cannot, which ends it)
/// and calls each read through the exports.
inline benchpeer::CallerChild pluginChild(const std::filesystem::path& dir,
                                          const std::vector<qksynth::SynthTrace>& reads,
                                          const std::string& module, Plugin& plugin)
{
    return benchpeer::CallerChild(
        dir, "callplug", reads,
        [&plugin, module] {
            if (plugin.open(module))
                return true;
            std::printf("callplug not loaded from %s: %s\n", module.c_str(), dlerror());
            return false;
        },
        [&plugin](const qksynth::SynthTrace& t) { return callAll(plugin, t); });
}

} // namespace callplughost
