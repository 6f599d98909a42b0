#pragma once

#include <functional>

class Table;

// Stores a new record after all others: inserts it, lets fill set its fields, and posts it. A record
// that cannot be stored whole is not stored at all: when fill or the post fails, the new record is
// dropped and the error goes on to the caller.
void appendRecord(Table &table, const std::function<void()> &fill);
