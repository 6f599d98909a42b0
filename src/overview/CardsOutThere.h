#pragma once

#include "overview/RightsOverview.h"

#include <QString>
#include <array>
#include <vector>

// What the cards out there open that the tables deny, group by group, for the overview's view "by
// the cards out there". The program works it out from the card register and hands it over.
struct DeniedByCards {
    QString note; // why it may be empty or incomplete (no register, a damaged one)
    // For each group (in the overview's order) and reader: the cards of the group's users now that
    // open the reader while the group does not grant it.
    std::vector<std::array<int, RightsOverview::ReaderCount>> perGroup;
    // The cards of people who are gone (no group is answerable for them) that open each reader.
    std::array<int, RightsOverview::ReaderCount> gone{};

    int at(int group, int reader) const
    {
        return group < int(perGroup.size()) ? perGroup[size_t(group)][size_t(reader - 1)] : 0;
    }
};
