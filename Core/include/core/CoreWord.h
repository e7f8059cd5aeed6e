// The one place where a typed argument of a multiplexed shell operation
// becomes the pointer-sized word the shell's interface carries, and back.
// Numbers travel by value; records travel as their address.
#pragma once

#include <cstdint>
#include <type_traits>

namespace core_word {

template <typename T>
concept Carried = std::is_pointer_v<T> || std::is_integral_v<T> || std::is_enum_v<T>;

template <Carried T>
intptr_t ToWord(T value) {
    if constexpr (std::is_pointer_v<T>)
        return reinterpret_cast<intptr_t>(value);
    else
        return static_cast<intptr_t>(value);
}

template <Carried T>
T FromWord(intptr_t word) {
    if constexpr (std::is_pointer_v<T>)
        return reinterpret_cast<T>(word);
    else
        return static_cast<T>(word);
}

}  // namespace core_word
