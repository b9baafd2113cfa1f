// NodeErrors.cpp -- a node error's texts from the node table the scan controller posts from.
#include <scanlink/NodeErrors.h>
#include <scanlink/NodeTable.h>

void CNodeErrors::GetString(int node, std::uint16_t code, std::string* text,
                            std::vector<std::string>& lines) const
{
    const NodeInfo* info = NodeAt(node);
    if (text)
        *text = info ? std::string(info->name) + ": " : std::string();
    lines = NodeErrorTexts(node, code);
}
