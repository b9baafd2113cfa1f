// DBRunInfo.cpp -- the run information record and its generated run identifier.
#include <sclutil/DBRunInfo.h>
#include <sclutil/SclUtil.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <random>
#include <string>

// Builds a record of two fixed-size text fields, a plate and a run identifier, and gives a new
// record an identifier joined from machine name, local time and a random number. The setters clear
// a field before copying, so a shorter text leaves nothing of the old one behind. The getters stop
// at the first NUL or the end of the field, because a text that fills it has no terminator.
DBRunInfo::DBRunInfo()
{
    std::memset(m_plateId, 0, sizeof m_plateId);
    std::memset(m_runId, 0, sizeof m_runId);

    std::string machine;
    GetMachineName(&machine);
    if (machine.size() > 15)
        machine.resize(15);

    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d-%02d-%02d-%02d", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);

    // Two records made in the same second differ by this part only.
    thread_local std::mt19937 generator{std::random_device{}()};
    unsigned random = generator() & 0xFFFFu;

    char id[128];
    std::snprintf(id, sizeof id, "%s-%s-%-1x", machine.c_str(), stamp, random);
    setRunId(id);
}

// Replaces the last character with '0' unless it is '9': an identifier ending in "3fa" then ends
// in "3f0".
void DBRunInfo::AdjustRunID()
{
    std::size_t n = runId().size();
    if (n > 0 && m_runId[n - 1] != '9')
        m_runId[n - 1] = '0';
}

std::string_view DBRunInfo::plateId() const
{
    return {m_plateId, strnlen(m_plateId, kPlateIdSize)};
}
std::string_view DBRunInfo::runId() const
{
    return {m_runId, strnlen(m_runId, kRunIdSize)};
}

void DBRunInfo::setPlateId(std::string_view id)
{
    std::memset(m_plateId, 0, sizeof m_plateId);
    std::memcpy(m_plateId, id.data(), std::min(id.size(), kPlateIdSize));
}

void DBRunInfo::setRunId(std::string_view id)
{
    std::memset(m_runId, 0, sizeof m_runId);
    std::memcpy(m_runId, id.data(), std::min(id.size(), kRunIdSize));
}

// Copies whole fields, NUL padding included.
void DBRunInfo::write(std::uint8_t* out) const
{
    std::memcpy(out, m_plateId, kPlateIdSize);
    std::memcpy(out + kPlateIdSize, m_runId, kRunIdSize);
}
