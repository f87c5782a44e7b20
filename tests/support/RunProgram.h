#pragma once

// Running an outside program from the tests: args[0], found on PATH, with
// the other arguments as they are, never through a shell.

#include <string>
#include <vector>

// The status of a program that could not be started.
constexpr int kNotRun = -100;

// Output and errors discarded. The exit status, kNotRun, or -1 when the
// program did not exit normally.
int runProgram(const std::vector<std::string>& args);
// Collects standard output (and standard error too when withErrors).
int runForOutput(const std::vector<std::string>& args, std::string& output, bool withErrors = false);
