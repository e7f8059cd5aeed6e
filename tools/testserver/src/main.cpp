// vy3-testserver: a gateway and a game server on 127.0.0.1 for trying the
// game program by hand and in end-to-end tests.
//
//   vy3-testserver [--scenario FILE] [--gateway-port N] [--game-port N]
//                  [--idle SECONDS] [--max-seconds SECONDS] [--log FILE]
//                  [--ports-file FILE] [--exit-after-steps]
//
// Port 0 picks a free port; --ports-file then receives "gateway=N game=N".
// The exit status is 0, 1 when a scenario step failed, 2 on a usage or
// start-up error.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <mutex>
#include <string>

#include "Scenario.h"
#include "Server.h"

namespace {

void Usage() {
    std::fprintf(stderr,
                 "usage: vy3-testserver [--scenario FILE] [--gateway-port N] [--game-port N]\n"
                 "                      [--idle SECONDS] [--max-seconds SECONDS] [--log FILE]\n"
                 "                      [--ports-file FILE] [--exit-after-steps]\n");
}

// The whole text must be a decimal number from 0 to 65535: "5622x" stops strtol at the x and is
// refused, and so is 65536. On failure out is left as it was.
bool ParsePort(const char* text, uint16_t& out) {
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (!end || *end || v < 0 || v > 65535) return false;
    out = static_cast<uint16_t>(v);
    return true;
}

// Works as ParsePort does, but for 1 to 86400, a day at most. Zero is refused because main keeps 0
// to mean that the option was not given.
bool ParseSeconds(const char* text, uint32_t& out) {
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (!end || *end || v < 1 || v > 86400) return false;
    out = static_cast<uint32_t>(v);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::string scenarioPath, logPath, portsPath;
    uint16_t gatewayPort = 5622, gamePort = 5623;
    uint32_t idle = 0, maxSeconds = 0;
    bool exitAfterSteps = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Null when the option is the last argument, so the value check below must come before any
        // use of it.
        const char* v = i + 1 < argc ? argv[i + 1] : nullptr;
        bool ok = true;
        // The one option without a value: it is handled before the value check, so it may come
        // last, and continues past the extra ++i that would swallow the next option.
        if (a == "--exit-after-steps") {
            exitAfterSteps = true;
            continue;
        }
        if (!v) ok = false;
        else if (a == "--scenario") scenarioPath = v;
        else if (a == "--log") logPath = v;
        else if (a == "--ports-file") portsPath = v;
        else if (a == "--gateway-port") ok = ParsePort(v, gatewayPort);
        else if (a == "--game-port") ok = ParsePort(v, gamePort);
        else if (a == "--idle") ok = ParseSeconds(v, idle);
        else if (a == "--max-seconds") ok = ParseSeconds(v, maxSeconds);
        else ok = false;
        if (!ok) {
            Usage();
            return 2;
        }
        // Steps over the value just used; the loop's own ++i then reaches the next option.
        ++i;
    }

    ts::ServerOptions options;
    options.gatewayPort = gatewayPort;
    options.gamePort = gamePort;
    if (scenarioPath.empty()) {
        options.scenario = ts::DefaultScenario();
    } else {
        std::string err;
        if (!ts::LoadScenario(scenarioPath, options.scenario, err)) {
            std::fprintf(stderr, "vy3-testserver: %s\n", err.c_str());
            return 2;
        }
    }
    // Applied after the scenario is in place, since loading it first would overwrite these; a time
    // given on the command line thus wins over the scenario's.
    if (idle) options.scenario.idleSeconds = idle;
    if (maxSeconds) options.scenario.maxSeconds = maxSeconds;

    std::ofstream logFile;
    if (!logPath.empty()) {
        logFile.open(logPath, std::ios::app);
        if (!logFile) {
            std::fprintf(stderr, "vy3-testserver: cannot write %s\n", logPath.c_str());
            return 2;
        }
    }
    // The mutex, the start time and the log file are captured by reference, so they are declared
    // before the server and outlive it.
    std::mutex logMutex;
    const auto start = std::chrono::steady_clock::now();
    auto log = [&](const std::string& line) {
        const double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        char stamp[32];
        // Seconds since start, padded to line up: 12.5 gives "[  12.500] ".
        std::snprintf(stamp, sizeof stamp, "[%8.3f] ", t);
        std::lock_guard<std::mutex> lock(logMutex);
        std::cout << stamp << line << std::endl;
        if (logFile) logFile << stamp << line << std::endl;
    };

    ts::Server server(std::move(options), log);
    // Must come before the ports file is written: a port asked for as 0 has no number to report
    // until then.
    if (!server.Start()) return 2;
    if (!portsPath.empty()) {
        const std::string tmp = portsPath + ".tmp";
        {
            // The inner block closes and flushes the file before the rename, so a script waiting
            // for the final name does not read a half-written line.
            std::ofstream pf(tmp, std::ios::trunc);
            pf << "gateway=" << server.GatewayPort() << " game=" << server.GamePort() << "\n";
        }
        std::rename(tmp.c_str(), portsPath.c_str());
    }
    return server.Run(exitAfterSteps);
}
