// Holds one object that the engine hands out and takes back through its own
// Release (ini files, tab tables, files), releasing it when the holder goes
// or gets another object.  The world keeps hundreds of them open.
#pragma once

#include <utility>

#include "engine/KIniFile.h"
#include "engine/KTabFile.h"

template <typename T>
class KHeld {
public:
    KHeld() = default;
    explicit KHeld(T* object) : m_p(object) {}
    ~KHeld() { Reset(); }
    KHeld(const KHeld&) = delete;
    KHeld& operator=(const KHeld&) = delete;
    KHeld(KHeld&& other) noexcept : m_p(std::exchange(other.m_p, nullptr)) {}
    KHeld& operator=(KHeld&& other) noexcept {
        if (this != &other) Reset(std::exchange(other.m_p, nullptr));
        return *this;
    }

    // Releases the object held and holds `object` instead.
    void Reset(T* object = nullptr) {
        if (m_p && m_p != object) m_p->Release();
        m_p = object;
    }
    T* Get() const { return m_p; }
    T* operator->() const { return m_p; }
    T& operator*() const { return *m_p; }
    explicit operator bool() const { return m_p != nullptr; }

private:
    T* m_p = nullptr;
};

using KHeldIni = KHeld<IIniFile>;
using KHeldTab = KHeld<ITabFile>;
