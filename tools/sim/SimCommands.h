#pragma once

#include "SimCard.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

// Commands read from standard input, one per line: the name, a blank, the argument. Each
// handler returns the one line printed in acknowledgement ("ok ..." or "error: ...").
struct SimCommandContext {
    SimCard &card;
    std::function<void(const std::vector<uint8_t> &)> sendToProgram;
    bool quit = false;
};

using SimCommand = std::function<std::string(SimCommandContext &context, const std::string &argument)>;
using SimCommandTable = std::map<std::string, SimCommand>;

// blank, none, load FILE, save FILE, dump, noise HEX, drop-writes N, quit.
void AddCardCommands(SimCommandTable &table);

// Runs one input line; unknown commands are answered with an error line.
std::string RunCommandLine(SimCommandTable &table, SimCommandContext &context, const std::string &line);

std::string HexBytes(const uint8_t *data, size_t size);              // "5A 03 07 5E"
bool ParseHex(const std::string &text, std::vector<uint8_t> &bytes); // blanks allowed between bytes
bool LoadCardImage(const std::string &path, SimCard::CardImage &image, std::string &error);
