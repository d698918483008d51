#pragma once

#include <functional>

// Ends the program with an exit code. The program passes a function that leaves the event loop;
// tests pass one that records the code, so that a path that ends the program can be tested.
// Code that calls it returns at once afterwards and touches nothing more.
using ProgramExit = std::function<void(int exitCode)>;
