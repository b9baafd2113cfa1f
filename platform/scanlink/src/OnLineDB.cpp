// OnLineDB.cpp -- one record into the scan controller's status database.
#include <scanlink/OnLineDB.h>

#include <hoststate/ZQStatus.h>

#include <cstddef>

int ZQIPC_WriteOnLineDB(const void* buffer, int length, int reserved, int section)
{
    (void)reserved;
    if (length < 0 || (length > 0 && !buffer))
        return 0;
    ZQStatus database;
    if (!database.Open())
        return 0;
    return database.WriteOnLineDB(buffer, std::size_t(length), section) ? 1 : 0;
}
