/*
 * Turns standard-input lines into actions on the simulator. RunCommandLine splits a line into a
 * name and an argument and calls the handler that AddCardCommands put in the table. Handlers work
 * on the shared SimCommandContext: they change the held card, send raw bytes through sendToProgram
 * or set quit for the caller's loop.
 */
#include "SimCommands.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <iterator>

std::string HexBytes(const uint8_t *data, size_t size)
{
    std::string text;
    for (size_t i = 0; i < size; ++i) {
        char digits[4];
        // The first byte has no leading blank; four chars fit a blank, two digits and the
        // terminator.
        std::snprintf(digits, sizeof digits, i ? " %02X" : "%02X", data[i]);
        text += digits;
    }
    return text;
}

// Blanks are skipped anywhere, even inside a byte, so "5 A 0F" gives 5A 0F; a non-hex character or
// an odd digit count fails and leaves bytes as it was.
bool ParseHex(const std::string &text, std::vector<uint8_t> &bytes)
{
    std::string digits;
    for (char c : text) {
        if (std::isspace(static_cast<unsigned char>(c)))
            continue;
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return false;
        digits += c;
    }
    if (digits.size() % 2 != 0)
        return false;
    bytes.clear();
    for (size_t i = 0; i < digits.size(); i += 2)
        bytes.push_back(static_cast<uint8_t>(std::stoi(digits.substr(i, 2), nullptr, 16)));
    return true;
}

bool LoadCardImage(const std::string &path, SimCard::CardImage &image, std::string &error)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = "cannot read " + path;
        return false;
    }
    const std::vector<char> content((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // A card image must be exactly 32 bytes; image is changed only when the size matches.
    if (content.size() != image.size()) {
        error = path + " holds " + std::to_string(content.size()) + " bytes, a card image has " +
                std::to_string(image.size());
        return false;
    }
    for (size_t i = 0; i < image.size(); ++i)
        image[i] = static_cast<uint8_t>(content[i]);
    return true;
}

namespace {
std::string load(SimCommandContext &context, const std::string &path)
{
    // Loading into a local image keeps the held card when the file cannot be read.
    SimCard::CardImage image{};
    std::string error;
    if (!LoadCardImage(path, image, error))
        return "error: " + error;
    context.card.hold(image);
    return "ok load";
}

std::string save(SimCommandContext &context, const std::string &path)
{
    if (!context.card.image())
        return "error: no card held";
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    const SimCard::CardImage &image = *context.card.image();
    file.write(reinterpret_cast<const char *>(image.data()), static_cast<std::streamsize>(image.size()));
    // Closing first makes a failed flush show in the stream state checked next.
    file.close();
    if (!file)
        return "error: cannot write " + path;
    return "ok save";
}

std::string dump(SimCommandContext &context, const std::string &)
{
    if (!context.card.image())
        return "ok dump none";
    std::string text = "ok dump";
    const SimCard::CardImage &image = *context.card.image();
    for (size_t block = 0; block < 8; ++block) {
        // Ten chars hold a blank, eight digits and the terminator; each block prints as one
        // 8-digit group.
        char digits[10];
        std::snprintf(digits, sizeof digits, " %02X%02X%02X%02X", image[4 * block], image[4 * block + 1],
                      image[4 * block + 2], image[4 * block + 3]);
        text += digits;
    }
    return text;
}

std::string dropWrites(SimCommandContext &context, const std::string &argument)
{
    // At most four digits keeps std::stoi in range and the count at 9999 or less.
    const bool digitsOnly = !argument.empty() && argument.size() <= 4 &&
                            std::all_of(argument.begin(), argument.end(),
                                        [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
    if (!digitsOnly)
        return "error: drop-writes needs a number of block writes, 0 to 9999";
    context.card.dropWrites(std::stoi(argument));
    return "ok drop-writes " + std::to_string(context.card.writesToDrop());
}

std::string noise(SimCommandContext &context, const std::string &argument)
{
    std::vector<uint8_t> bytes;
    // An empty or blank argument parses to no bytes and is refused.
    if (!ParseHex(argument, bytes) || bytes.empty())
        return "error: noise needs hex bytes";
    context.sendToProgram(bytes);
    return "ok noise " + std::to_string(bytes.size());
}
} // namespace

void AddCardCommands(SimCommandTable &table)
{
    table["blank"] = [](SimCommandContext &context, const std::string &) {
        context.card.holdBlank();
        return std::string("ok blank");
    };
    table["none"] = [](SimCommandContext &context, const std::string &) {
        context.card.remove();
        return std::string("ok none");
    };
    table["load"] = load;
    table["save"] = save;
    table["dump"] = dump;
    table["noise"] = noise;
    table["drop-writes"] = dropWrites;
    table["quit"] = [](SimCommandContext &context, const std::string &) {
        context.quit = true;
        return std::string("ok quit");
    };
}

std::string RunCommandLine(SimCommandTable &table, SimCommandContext &context, const std::string &line)
{
    size_t begin = line.find_first_not_of(" \t\r");
    if (begin == std::string::npos)
        return "error: empty command";
    // The name ends at the first blank, tab or CR, so "quit\r" still names quit.
    size_t end = line.find_first_of(" \t\r", begin);
    const std::string name = line.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
    std::string argument;
    if (end != std::string::npos) {
        // The argument is trimmed at both ends and keeps its inner blanks: "load  a b \r" gives "a
        // b".
        const size_t argBegin = line.find_first_not_of(" \t", end);
        const size_t argEnd = line.find_last_not_of(" \t\r\n");
        if (argBegin != std::string::npos && argEnd != std::string::npos && argEnd >= argBegin)
            argument = line.substr(argBegin, argEnd - argBegin + 1);
    }
    const auto command = table.find(name);
    // Names must match exactly, so "Dump" is unknown.
    if (command == table.end())
        return "error: unknown command " + name;
    return command->second(context, argument);
}
