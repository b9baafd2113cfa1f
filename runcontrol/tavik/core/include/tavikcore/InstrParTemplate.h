// InstrParTemplate.h -- the instrument template (.icp): the run and sleep parameter pages' fields
// saved as a parameter template and applied again.
#pragma once

#include <platewise/ParamTemplate.h>

#include <map>
#include <string>

class CInstrParTemplate : public CParamTemplate {
public:
    /// Either page may be null; its keys are then neither read nor set.
    CInstrParTemplate(CTemplateWindow* runPage, CTemplateWindow* sleepPage);

    /// Every field the pages show reads "0".
    void ClearViewFields();

protected:
    CTemplateWindow* GetView(const std::string& upperKey) override;
    CPlateSetupLog* GetPlateSetupLog() override { return nullptr; }

private:
    std::map<std::string, CTemplateWindow*> m_pageMap;
};
