#pragma once

#include <cstdlib>
#include <string>

// Sets (or, with nullptr, removes) an environment variable for the lifetime
// of the object and puts the old value back afterwards.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : variable(name) {
        const char* old = std::getenv(name);
        hadValue = old != nullptr;
        if (hadValue)
            oldValue = old;
        if (value != nullptr)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv() {
        if (hadValue)
            setenv(variable.c_str(), oldValue.c_str(), 1);
        else
            unsetenv(variable.c_str());
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string variable;
    std::string oldValue;
    bool hadValue = false;
};
