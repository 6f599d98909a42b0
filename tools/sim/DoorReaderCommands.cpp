/*
 * Registers the present command, which parses a reader number and shows the currently held card,
 * or none, to that reader in the array, returning the reader's answer line.
 */
#include "DoorReaderCommands.h"

#include <charconv>

namespace {
// Reader number 1..96, or 0 when the text is anything else.
size_t readerNumber(const std::string &text, size_t count)
{
    size_t number = 0;
    const char *end = text.data() + text.size();
    const auto [rest, error] = std::from_chars(text.data(), end, number);
    // The whole text must be digits in range, so "3x" or an empty text give 0.
    if (error != std::errc() || rest != end || number < 1 || number > count)
        return 0;
    return number;
}
} // namespace

void AddDoorReaderCommands(SimCommandTable &table, DoorReaders &readers)
{
    table["present"] = [&readers](SimCommandContext &context, const std::string &argument) {
        const size_t number = readerNumber(argument, readers.size());
        if (number == 0)
            return std::string("error: present needs a reader number from 1 to 96");
        return readers[number - 1].present(context.card.image());
    };
}
