/*
 * Builds fixed-size message records and passes them to the notification helpers in ntf. The plain
 * and extended senders copy a ready text, the formatting ones print into the record, and both ways
 * end in Send. Chat lines and pet log lines go out through notifications of their own.
 */
#include "core/KSysMsg.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "core/CoreNotifyHelpers.h"
#include "core/CoreNotify.h"
#include "engine/KEncodeText.h"
#include "engine/KStrBase.h"
#include "platform/CRuntime.h"

namespace {

int Send(KSysMsgRecord& rec, const void* extra) {
    // The record is a local of the calling sender and ends with it, so its address is good only
    // until that sender returns.
    ntf::SystemMessage(&rec, extra);
    return 1;
}

void FormatInto(KSysMsgRecord& rec, const char* format, va_list args) {
    std::memset(&rec, 0, sizeof rec);
    if (!format) return;
    std::vsnprintf(rec.text, sizeof rec.text, format, args);
}

}  // namespace

int g_ShowSystemMessage(const char* text, int mode, int kind, int option, int extraLength, uint32_t param) {
    return g_ShowSystemMessageEx(text, mode, kind, option, nullptr, extraLength, param);
}

int g_ShowSystemMessageEx(const char* text, int mode, int kind, int option, const void* extra, int extraLength,
                          uint32_t param) {
    // The result is 1 here too, so it does not show whether a message was sent.
    if (mode == 1 && kind == 0) return 1;
    KSysMsgRecord rec;
    std::memset(&rec, 0, sizeof rec);
    g_StrCpyLen(rec.text, text ? text : "", sizeof rec.text);
    rec.param = param;
    rec.mode = static_cast<uint8_t>(mode);
    rec.kind = static_cast<uint8_t>(kind);
    rec.option = static_cast<uint8_t>(option);
    // Extra data is announced only when it is really passed along.
    rec.extraLength = extra && extraLength > 0 ? static_cast<uint8_t>(extraLength > 255 ? 255 : extraLength) : 0;
    // The length field is one byte: 300 bytes of extra data are announced as 255, and a null
    // pointer or a length of 0 or less gives 0, with null passed on.
    return Send(rec, rec.extraLength ? extra : nullptr);
}

int g_ShowSystemMessageF(const char* format, ...) {
    KSysMsgRecord rec;
    va_list args;
    va_start(args, format);
    FormatInto(rec, format, args);
    va_end(args);
    return Send(rec, nullptr);
}

int g_ShowSystemMessageModeF(int mode, const char* format, ...) {
    KSysMsgRecord rec;
    va_list args;
    va_start(args, format);
    FormatInto(rec, format, args);
    va_end(args);
    // Set after FormatInto, which zeroes the whole record.
    rec.mode = static_cast<uint8_t>(mode);
    return Send(rec, nullptr);
}

int g_ShowChatLine(const char* text) {
    KChatLineRecord rec;
    std::memset(&rec, 0, sizeof rec);
    g_StrCpyLen(rec.text, text ? text : "", sizeof rec.text);
    const int length = TEncodeText(rec.text, static_cast<int>(std::strlen(rec.text)));
    rec.length = static_cast<uint16_t>(length < 0 ? 0 : length);
    if (rec.length < sizeof rec.text) rec.text[rec.length] = 0;
    ntf::MessageLine(&rec, 0);
    return 1;
}

int g_WritePetLog(const char* text, int pad) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    plat::LocalTime(now, &local);
    char line[512];
    // The time and tabs take 12 bytes and the text at most 479, so these 491 bytes and the
    // terminator fit into 512.
    std::snprintf(line, sizeof line, "[%02d:%02d:%02d]\t%.479s\t", local.tm_hour, local.tm_min, local.tm_sec,
                  text ? text : "");
    ntf::PetLog(line, pad);
    return 1;
}
