// A working copy kept in registers for a hot loop (a bit reader's state),
// written back to where it came from on every way out of the scope.
#pragma once

template <class T>
struct KWriteBack {
    T& to;
    const T& from;
    KWriteBack(T& original, const T& copy) : to(original), from(copy) {}
    KWriteBack(const KWriteBack&) = delete;
    KWriteBack& operator=(const KWriteBack&) = delete;
    ~KWriteBack() { to = from; }
};
