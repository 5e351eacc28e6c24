// The library's own thread pools: a host's global pool is never touched.
#pragma once

class QThreadPool;

// The work of ours off the GUI thread other than the host handle's sequences and the search's
// routines, which have pools of their own: a file read, the wait for a search's end.
constexpr int kLibraryPoolThreads = 64;

QThreadPool &libraryThreadPool();

// The threads that run the host handle's call sequences: apart from the rest, so that no other
// work of ours ever holds back a press on the host's handle.
QThreadPool &handleThreadPool();
