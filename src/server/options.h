#pragma once

#include <optional>
#include <string>
#include <vector>

#include "server/service.h"

namespace server {

// tiletray-server's command line.
struct Options {
    std::string host = "127.0.0.1";
    unsigned short port = 8787;
    std::string db;   // empty: the default file
    int threads = 0;  // 0: the machine's threads, at most 8
    std::string web;
    std::string levels;
    std::string config;
    // Added to the system clock, in milliseconds: a test moves the server to another week.
    int64_t clockOffset = 0;
    Limits limits;
    bool help = false;
};

// Nothing, with `error` set, for a command line that does not read.
std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string& error);
// "--listen HOST:PORT" as host and port; false when it does not read.
bool ParseListen(const std::string& text, std::string& host, unsigned short& port);
// The default --db: a file in the user's data folder, or in the working folder without one.
std::string DefaultDatabase();
int DefaultThreads();
extern const char* const kUsage;

}  // namespace server
