// Replaces a value (a module slot, a table, a global) for one scope and puts
// the value it had back when the scope ends:
//
//     FakeSkills skills;
//     ScopedOverride<ISkillModule*> guard(g_Modules.skills, &skills);
//
// With one argument it only saves and restores, so the scope may change the
// value freely.
#pragma once

#include <utility>

template <typename T>
class ScopedOverride {
public:
    explicit ScopedOverride(T& target) : target_(target), saved_(target) {}
    ScopedOverride(T& target, T value) : target_(target), saved_(target) { target_ = std::move(value); }
    ~ScopedOverride() { target_ = std::move(saved_); }
    ScopedOverride(const ScopedOverride&) = delete;
    ScopedOverride& operator=(const ScopedOverride&) = delete;

private:
    T& target_;
    T saved_;
};
