#pragma once

#include "register/CardRecord.h"

#include <QString>

namespace fullsize {

// Card i of a full-size card register: user cards, duplicates and withdrawal cards of 65,535
// holders with Polish surnames, and every fiftieth a reader configuration card; system code 4711.
CardRecord registerCard(int i);

// A card register of count such cards at path, written in one go (header, records, end mark):
// it makes data for the benchmarks, not a test of the append.
void generateCardRegister(const QString &path, int count);

} // namespace fullsize
