#pragma once

class QThreadPool;

// Makes `pool` start `count` threads now and keep them for its whole life. A thread started
// later needs a file handle for its event dispatcher's wakeup pipe, which a server at its
// open-files limit may not have, and Qt ends the program when it finds none. Qt's own global
// pool (image conversions when the window is drawn) needs this as much as the server's.
//
// Returns false when the threads did not all start within a few seconds (they are still
// started as they can).
bool keepThreadsReady(QThreadPool &pool, int count);
