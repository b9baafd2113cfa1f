// NodeDialogs.h -- the node status dialogs: each node's readouts, refreshed from every host record,
// and its Refresh button that asks the scan controller for the node's status again.
#pragma once

#include <morvel/MorvelDlg.h>

#include <hoststate/ZQStatus.h>

/// What the node dialogs share: the node they show, its Refresh and Help buttons.
class CNodeDlg : public CMorvelDlg {
public:
    CNodeDlg(const ui::DialogTemplate& tpl, morvel::NodeIndex node, CMorvelDoc* doc,
             std::function<void()> closed);
    /// Writes every readout from the record: the status row, the readings, then "Status:".
    virtual void RefreshFromStatus(const HOST_STATUS& record);

protected:
    BOOL OnInitDialog() override;
    /// The readings after the status row, "Status:" last.
    virtual std::vector<morvel::NodeField> Readings(const HOST_STATUS& record) const = 0;
    /// Refresh: the node command "Node <name>".
    virtual void OnRefresh();

    morvel::NodeIndex m_node;
};

/// The A/D acquisition node.
class CAdaqNodeDlg : public CNodeDlg {
public:
    CAdaqNodeDlg(CMorvelDoc* doc, std::function<void()> closed);

protected:
    std::vector<morvel::NodeField> Readings(const HOST_STATUS& record) const override;
};

/// A node dialog of one column of readings, from its row table.
class CNodeColumnDlg : public CNodeDlg {
public:
    using CNodeDlg::CNodeDlg;
};

class CBeamNodeDlg : public CNodeColumnDlg {
public:
    CBeamNodeDlg(CMorvelDoc* doc, std::function<void()> closed);

protected:
    std::vector<morvel::NodeField> Readings(const HOST_STATUS& record) const override;
};

class CCMonNodeDlg : public CNodeColumnDlg {
public:
    CCMonNodeDlg(CMorvelDoc* doc, std::function<void()> closed);

protected:
    std::vector<morvel::NodeField> Readings(const HOST_STATUS& record) const override;
};

class CEphvNodeDlg : public CNodeColumnDlg {
public:
    /// `totalCurrent` is the document's total of the capillary currents.
    CEphvNodeDlg(CMorvelDoc* doc, std::function<void()> closed, const float* totalCurrent);

protected:
    std::vector<morvel::NodeField> Readings(const HOST_STATUS& record) const override;

private:
    const float* m_total;
};

class CFltrNodeDlg : public CNodeColumnDlg {
public:
    CFltrNodeDlg(CMorvelDoc* doc, std::function<void()> closed);

protected:
    std::vector<morvel::NodeField> Readings(const HOST_STATUS& record) const override;
};

class CPDioNodeDlg : public CNodeColumnDlg {
public:
    CPDioNodeDlg(CMorvelDoc* doc, std::function<void()> closed);

protected:
    std::vector<morvel::NodeField> Readings(const HOST_STATUS& record) const override;
};

class CTmprNodeDlg : public CNodeColumnDlg {
public:
    CTmprNodeDlg(CMorvelDoc* doc, std::function<void()> closed);

protected:
    std::vector<morvel::NodeField> Readings(const HOST_STATUS& record) const override;
};

/// The status bytes of all nine nodes side by side; Refresh asks for every node's status.
class CAllNodeStatusDlg : public CNodeDlg {
public:
    CAllNodeStatusDlg(CMorvelDoc* doc, std::function<void()> closed);
    void RefreshFromStatus(const HOST_STATUS& record) override;

protected:
    std::vector<morvel::NodeField> Readings(const HOST_STATUS&) const override { return {}; }
    void OnRefresh() override;
};

/// The dialog a Node Status command opens (33009 to 33013, 33016, 33017, 33040), not yet created, or
/// null for another id. Its window owns it once created.
CNodeDlg* MakeNodeDialog(int command, CMorvelDoc* doc, std::function<void()> closed,
                         const float* totalCurrent);
