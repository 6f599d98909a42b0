/*
 * Runs the insert, fill and post so that a failing fill or post cancels the unfinished record
 * before the error goes on.
 */
#include "platform/dbase/AppendRecord.h"

#include "platform/dbase/Table.h"

void appendRecord(Table &table, const std::function<void()> &fill)
{
    table.insert();
    try {
        fill();
        table.post();
    } catch (...) {
        if (table.state() == Table::State::Insert)
            table.cancel();
        throw;
    }
}
