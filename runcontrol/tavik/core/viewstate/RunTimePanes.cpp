// RunTimePanes.cpp -- run-time texts and run-length arithmetic.
#include <tavikcore/RunTimePanes.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Builds the short texts shown for a run's state, readings, times and dates, and works out how far
// a run's length may change. FormatPaneTime and ParseFullRunTime belong together: one replaces a
// label from its first digit on, the other reads the minutes back from that place.
// ComputeRunLengthChange gives both a new length and a delta, the forms that PauseCommand and
// RunLengthCommand take. Nothing is kept between calls.
const char* DisplayStateText(int state)
{
    switch (state) {
    case IDS_NO_RUNNING_SAMPLES:
        return "No running samples.";
    case IDS_SELECT_CAPILLARY:
        return "Select the desired capillary by clicking one of the buttons above.";
    case IDS_WAITING_FOR_SCANNING:
        return "Waiting for start of scanning...";
    default:
        return "";
    }
}

std::string FormatTemperature(double temperature)
{
    if (temperature == -1000.0)
        return {};
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", temperature);
    return text;
}

std::string FormatReading(std::uint32_t reading)
{
    // This value would print as -1 after the signed cast below, so it is turned into an empty text
    // first.
    if (reading == 0xFFFFFFFFu)
        return {};
    return std::to_string(static_cast<int>(reading));
}

namespace {

// Puts the zeros in front and cuts from the right, so 7 in three digits goes through 0007 to 007.
// A longer number loses its leading digits: 1234 gives 234.
std::string lastDigits(long long value, int digits)
{
    std::string text = std::string(static_cast<std::size_t>(digits), '0') + std::to_string(value);
    return text.substr(text.size() - static_cast<std::size_t>(digits));
}

// Without a digit this is the text's length, so FormatPaneTime keeps the whole label and
// ParseFullRunTime returns 0.
std::size_t placeholderStart(const std::string& text)
{
    const auto it = std::find_if(text.begin(), text.end(),
                                 [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
    return static_cast<std::size_t>(it - text.begin());
}

} // namespace

std::string FormatPaneTime(const std::string& resourceText, int minutes, int seconds)
{
    std::string text = resourceText.substr(0, placeholderStart(resourceText));
    text += lastDigits(minutes, 3);
    // Negative seconds choose the form without them: 45 and 7 give "045min:07sec", 45 and -1 give
    // "045 min".
    if (seconds >= 0)
        text += "min:" + lastDigits(seconds, 2) + "sec";
    else
        text += " min";
    return text;
}

int ParseFullRunTime(const std::string& paneText)
{
    const std::size_t start = placeholderStart(paneText);
    if (start >= paneText.size())
        return 0;
    // Three characters match the three minute digits FormatPaneTime writes; a shorter number still
    // reads, as atoi stops at the first other character.
    return std::atoi(paneText.substr(start, 3).c_str());
}

CRunLengthChange ComputeRunLengthChange(int currentRunTime, int addedMinutes, long long elapsedSeconds,
                                        int maxRunTime)
{
    long long wanted = static_cast<long long>(currentRunTime) + addedMinutes;
    // The new length ends at least 11 seconds after the elapsed time: 589 seconds give 10 minutes,
    // 590 give 11. The maximum is applied afterwards and so wins over this floor.
    wanted = std::max(wanted, (elapsedSeconds + 70) / 60);
    wanted = std::min(wanted, static_cast<long long>(maxRunTime));
    CRunLengthChange change;
    change.nNewRunTime = static_cast<int>(wanted);
    // Taken after the limits, so it can be less than asked for: 60 plus 30 with a maximum of 80
    // gives 20.
    change.nDelta = change.nNewRunTime - currentRunTime;
    return change;
}

std::string RunLengthCommand(int delta)
{
    return "RunLength mins " + std::to_string(delta);
}

std::string PauseCommand(int newRunTime, long long elapsedSeconds)
{
    char text[96];
    // The factor turns seconds into minutes and a quarter minute is added to what is left: 60
    // minutes with 600 seconds elapsed gives "Pause=50.249999".
    std::snprintf(text, sizeof text, "Pause=%f",
                  static_cast<double>(newRunTime) -
                      (static_cast<double>(elapsedSeconds) * 0.016666668 - 0.25));
    return text;
}

CRunLengthBounds RunLengthBounds(int elapsedMinutes, int plateRunTime, int maxRunTime)
{
    // Zero lies within the bounds whatever the input. With 20 minutes elapsed, a plate time of 60
    // and a maximum of 100 they are -40 and 40.
    return {std::min(elapsedMinutes - plateRunTime, 0), std::max(maxRunTime - plateRunTime, 0)};
}

int RunLengthNewTime(int plateRunTime, int change)
{
    return std::max(plateRunTime + change, 1);
}

int FocusPosition(int step, int offset, int instrumentType)
{
    // Half the offset, with an odd one rounded up: 5 counts as 3 steps, 4 as 2.
    if (instrumentType == 2)
        return step * (offset / 2 + offset % 2);
    return step * offset;
}

// The caller must pass two ints for kind 1 and two floats for kind 2, since the bytes are copied
// unchecked. Kind 3 ignores the pointer. On a FALSE result the text is left as it was.
bool FormatValueRange(int kind, const void* values, std::string& text)
{
    char buffer[96];
    if (kind == 1 && values) {
        int pair[2];
        std::memcpy(pair, values, sizeof pair);
        if (pair[1] < 0)
            std::snprintf(buffer, sizeof buffer, " %d - N/A", pair[0]);
        else
            std::snprintf(buffer, sizeof buffer, " %d - %d", pair[0], pair[1]);
    } else if (kind == 2 && values) {
        float pair[2];
        std::memcpy(pair, values, sizeof pair);
        std::snprintf(buffer, sizeof buffer, " %.2f - %.2f", double(pair[0]), double(pair[1]));
    } else if (kind == 3) {
        std::snprintf(buffer, sizeof buffer, "%s", kValueRangePaneText);
    } else {
        return false;
    }
    text = buffer;
    return true;
}

std::string FormatDatePane(const std::tm& local)
{
    char buffer[32];
    return std::strftime(buffer, sizeof buffer, "%m/%d/%y", &local) ? buffer : "";
}

std::string FormatTimePane(const std::tm& local)
{
    char buffer[32];
    if (!std::strftime(buffer, sizeof buffer, "%I:%M  ", &local))
        return "";
    // The 12-hour format shows hour 0 as 12, so the half of the day is added from tm_hour: five
    // past midnight reads "12:05  AM ".
    return std::string(buffer) + (local.tm_hour < 12 ? "AM " : "PM ");
}
