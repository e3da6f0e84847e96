#pragma once

#include <utility>

// One field of an event class with its accessors, named get<Name> and set<Name> exactly as
// windows call them. The getter returns a copy; the setter takes its value by value. The field
// starts value-initialised (empty, 0, false). Leaves the class in its private section, so
// fields come last in a class.
// clang-format off
#define KX_EVENT_FIELD(Type, Name)                                                               \
public:                                                                                          \
    Type get##Name() const { return m_##Name; }                                                  \
    void set##Name(Type value) { m_##Name = std::move(value); }                                  \
                                                                                                 \
private:                                                                                         \
    Type m_##Name {}
// clang-format on
