// NodeDialogs.h -- the node status dialogs: each node's readouts, refreshed from every host record,
// and its Refresh button that asks the scan controller for the node's status again.
#pragma once

#include <morvel/MorvelDlg.h>

#include <hoststate/ZQStatus.h>

/// The A/D acquisition node (and, with its own ids and offsets, the photo diode node).
class CAdaqNodeDlg : public CMorvelDlg {
public:
    CAdaqNodeDlg(CMorvelDoc* doc, std::function<void()> closed);
    void RefreshFromStatus(const HOST_STATUS& record);

protected:
    BOOL OnInitDialog() override;
};
