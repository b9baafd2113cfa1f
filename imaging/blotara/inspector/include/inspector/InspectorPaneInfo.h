// InspectorPaneInfo.h -- one registered pane of an inspector window: which documents it serves,
// the view class that shows them and the form template it is sized from.
#pragma once

#include <string>

#include <ui/Object.h>
#include <ui/Types.h>

class InspectorPaneInfo : public CObject {
public:
    InspectorPaneInfo(const CRuntimeClass* docClass, const CRuntimeClass* paneClass, const char* title,
                      UINT dialogId);
    ~InspectorPaneInfo() override;

    /// Whether `docClass` is this entry's document class or derives from it.
    bool servesClass(const CRuntimeClass* docClass) const;
    /// The template id the window is sized from (the low 16 bits of the dialog id).
    int templateId() const { return static_cast<int>(m_nDialogId & 0xFFFFu); }

    std::string m_strTitle; // for the registrar; the windows never show it
    UINT m_nDialogId;
    const CRuntimeClass* m_pDocClass;
    const CRuntimeClass* m_pPaneClass;
};
