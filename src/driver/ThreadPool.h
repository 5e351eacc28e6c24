// The library's own thread pool: a host's global pool is never touched.
#pragma once

class QThreadPool;

// Enough threads for every probe of a search round to wait on its wire at once.
constexpr int kLibraryPoolThreads = 64;

QThreadPool &libraryThreadPool();
