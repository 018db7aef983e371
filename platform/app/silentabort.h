#pragma once

#include <stdexcept>
#include <string>

// Ends the running event handler without showing anything: the application's exception handler swallows it.
class SilentAbort : public std::runtime_error {
public:
    SilentAbort() : std::runtime_error("Operation aborted.") {}
    explicit SilentAbort(const std::string& what) : std::runtime_error(what) {}
};
