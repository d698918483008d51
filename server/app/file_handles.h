#pragma once

// The open-files limit of the server's process and the share of it that client connections may
// take. Every connection is a file handle; so is every table open, every thread's wakeup pipe,
// every font file and the display connection. The connections are bounded so that the rest
// always finds a handle: a table open that fails for want of one would look like a wrong
// password, and Qt ends the program when a new thread finds none.
namespace file_handles {

// Handles kept out of the connections' reach: a request's table work needs at most 12 at once
// (three key derivations with a table file and its journal each, a query's two tables and two
// more held by a computation that outlives its query, one header read on the host's thread, one
// connection accepted beyond the bound before another is closed); the rest is for Qt (fonts
// loaded as new characters are drawn, D-Bus, the display).
inline constexpr int Reserved = 64;

// Raises the soft limit on open files to the hard one. Returns the soft limit in force
// afterwards, or -1 when there is none.
long long raiseLimit();

// The soft limit in force, or -1 when there is none.
long long limit();

// Handles open in this process now, or -1 when they cannot be counted.
int openNow();

// Connections that fit under `limit` beside the `open` handles and the reserve, at least 1 and
// at most `most`; `most` when either figure is unknown.
int connectionBound(long long limit, int open, int most);

} // namespace file_handles
