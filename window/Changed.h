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

} // namespace tonerwise
