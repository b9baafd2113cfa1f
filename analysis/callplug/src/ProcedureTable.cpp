// ProcedureTable.cpp -- the plug-in's six procedures by number.
#include <callplug/PluginSamples.h>

namespace callplug {

bool runProcedure(ZQCapSequen& well, int p, float** usedRows, double& quality)
{
    quality = 0.0;
    switch (p) {
    case 0:
        return well.baselineRemove();
    case 1:
        return well.specSep(usedRows);
    case 2:
        return well.normalize(-1);
    case 3:
        return well.bandFilter();
    case 4:
        return well.mobShiftCorrectn();
    case 5: // reports its quality, 0 when it failed
        quality = well.callBase();
        return quality != 0.0;
    default:
        return false;
    }
}

} // namespace callplug
