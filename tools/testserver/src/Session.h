// What both sessions share: the log line sink and the list of messages a
// session wants sent.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace ts {

using LogSink = std::function<void(const std::string&)>;
using Message = std::vector<uint8_t>;

// One registered handler of client messages: the first byte it answers to,
// the smallest message it accepts, and the work.  Shorter messages are
// logged and dropped before the handler runs.
template <class Session>
struct HandlerRow {
    uint8_t id;
    const char* name;
    size_t minSize;
    void (Session::*handle)(const uint8_t* data, size_t size);
};

// Hex digits of a byte run, for ids and keys in the log.
std::string Hex(const uint8_t* data, size_t size);
// Printable form of game text for the log: bytes outside ASCII as \xNN.
std::string Printable(const std::string& text);

}  // namespace ts
