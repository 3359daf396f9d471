// For the window's setters, which announce a property only when it changes.
#pragma once

#include <utility>

namespace tonerwise {

// Stores `value` in `field`; true when that changed it.
template <class Value> bool changed(Value& field, Value value) {
    if (field == value)
        return false;
    field = std::move(value);
    return true;
}

// Emits `object`'s `signal` when `field` differs between two states of it.
template <class Object, class State, class Field>
void announceChange(Object* object, const State& was, const State& now, Field State::*field,
                    void (Object::*signal)()) {
    if (was.*field != now.*field)
        (object->*signal)();
}

} // namespace tonerwise
