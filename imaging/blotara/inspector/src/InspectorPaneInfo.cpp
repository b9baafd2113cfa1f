// InspectorPaneInfo.cpp -- a pane table entry.
#include <inspector/InspectorPaneInfo.h>

// Holds one pane registration and matches documents by runtime class; a null title becomes an
// empty string.
InspectorPaneInfo::InspectorPaneInfo(const CRuntimeClass* docClass, const CRuntimeClass* paneClass,
                                     const char* title, UINT dialogId)
    : m_strTitle(title ? title : ""), m_nDialogId(dialogId), m_pDocClass(docClass), m_pPaneClass(paneClass)
{ }

InspectorPaneInfo::~InspectorPaneInfo() = default;

bool InspectorPaneInfo::servesClass(const CRuntimeClass* docClass) const
{
    // IsDerivedFrom also accepts the class itself; a null on either side matches nothing.
    return docClass && m_pDocClass && docClass->IsDerivedFrom(m_pDocClass);
}
