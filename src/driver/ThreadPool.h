// The library's own thread pools: a host's global pool is never touched.
#pragma once

class QThreadPool;

// Enough threads for every probe of a search round to wait on its wire at once.
constexpr int kLibraryPoolThreads = 64;

QThreadPool &libraryThreadPool();

// The threads that run the host handle's call sequences: apart from the rest, so that a search
// holding every thread of the other pool never holds back a press on the host's handle.
QThreadPool &handleThreadPool();
