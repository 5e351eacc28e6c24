// The search's own threads, apart from the library's shared pool.
#pragma once

class QThreadPool;
class SearchRoutine;

// The probes of a round wait on their wires, not on processors: a round takes a thread per
// routine, up to this many, and the other work of the library never waits behind a search.
constexpr int kSearchMaxThreads = 256;

QThreadPool &searchThreadPool();

// Waits in an event loop (the host's windows paint) until no routine of a search is left: one
// that a way out stopped still holds its port or connection until its probe ends, and the host
// must find them free once our call has returned.
void waitForSearchThreads();
// The same wait for a sequence already off the GUI thread (which a routine's found waits for):
// it blocks until no routine is left, before the host's handle opens a port one may hold.
void blockUntilSearchThreadsDone();

// Runs a routine on the pool; once it has ended it is deleted on the thread it belongs to (a
// QObject is never deleted from another), by that thread's event loop or by
// waitForSearchThreads, whichever comes first.
void startSearchRoutine(QThreadPool &pool, SearchRoutine *routine);
