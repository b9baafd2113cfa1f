// ActivityLogView.h -- what the run document asks of the task view's activity log.
#pragma once

#include <string>

/// The activity log; without one nothing is logged and the log reads as empty.
class CActivityLogView {
public:
    virtual ~CActivityLogView() = default;
    /// The activity log's rows as its list shows them.
    virtual int GetActivityLogCount() { return 0; }
    virtual std::string GetActivityLogRow(int row)
    {
        (void)row;
        return {};
    }
    /// A line of the activity log, with the time and blanks for protocol, run and plate.
    virtual void AddActivity(const std::string& text) { (void)text; }
    /// A further line of the activity log's last entry, without the time.
    virtual void AddActivityLine(const std::string& text) { (void)text; }
};
