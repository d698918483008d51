#pragma once

#include <functional>

// Table work that the host runs off its own thread, so that no request waits for another's:
// opening one table (an Argon2id key derivation of tens of milliseconds and 32 MiB) or computing
// a query's reply. `run` touches only the state it captured, never the QueryServer; the server
// hands out at most a few at a time (see QueryServer), so the host may run them on any pool.
struct ServerWork {
    enum class Kind { KeyDerivation, Computation };

    Kind kind = Kind::KeyDerivation;
    std::function<void()> run;
};
