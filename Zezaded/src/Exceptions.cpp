/*
 * Builds the exceptions that carry a place and a message, and turns system error numbers into
 * text. The text is fetched during construction, so a caught exception needs no further lookup.
 */
#include "Exceptions.h"

#include <utility>

#include "platform/Socket.h"

namespace RodovoDuzaZad {

CException::CException(std::string where, std::string message)
    : where_(std::move(where)), message_(std::move(message)) {}

CWin32Exception::CWin32Exception(std::string where, int error)
    : CException(std::move(where), GetLastErrorMessage(error)), error_(error) {}

void Trace(const char*) {}
void Trace(const std::string&) {}

std::string GetLastErrorMessage(int error) {
    std::string text = plat::NetErrorText(error);
    if (text.size() > 511) text.resize(511);
    return text;
}

}  // namespace RodovoDuzaZad
