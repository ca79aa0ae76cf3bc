#pragma once
// A step's Failure read by a test: its message, or whether it succeeded with
// its message at hand for the assertion's note.

#include <string>

#include "base/error.h"

// The failure's line, or "" when there is none.
inline std::string failure_message(const Failure& failure) { return failure ? failure->message : std::string(); }

// True when the step succeeded; `message` gets the failure's line (or "").
inline bool succeeded(const Failure& failure, std::string& message) {
    message = failure_message(failure);
    return !failure;
}

// True when the step succeeded.
inline bool ok(const Failure& failure) { return !failure; }
