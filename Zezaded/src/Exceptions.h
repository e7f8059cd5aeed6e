// The library's exception family.  Every failed system call inside the
// library raises one of these; the interface operations catch them.
#pragma once

#include <string>

namespace RodovoDuzaZad {

class CException {
public:
    CException(std::string where, std::string message);
    virtual ~CException() = default;
    virtual std::string GetWhere() const { return where_; }
    virtual std::string GetMessageText() const { return message_; }

private:
    std::string where_;
    std::string message_;
};

// Carries the system's error number; the message is the system's text for it.
class CWin32Exception : public CException {
public:
    CWin32Exception(std::string where, int error);
    int GetError() const { return error_; }

private:
    int error_;
};

namespace Win32 {
class CSocketException : public CWin32Exception {
public:
    using CWin32Exception::CWin32Exception;
};
}  // namespace Win32

// Every trace text of the library ends here; nothing is kept or printed.
void Trace(const char* text);
void Trace(const std::string& text);

// The system's message text for an error number.
std::string GetLastErrorMessage(int error);

}  // namespace RodovoDuzaZad
