// A host built against the other Qt major than the library under test: it runs its own
// QApplication, loads the library at run time as a host loads a plug-in, and calls the entry
// point on a handle of the driver core that came with the library. Prints the result.
#include <QApplication>

#include <cstdio>
#include <dlfcn.h>

namespace {

using Create = int (*)(void **);
using ShowProperties = int (*)(void *, int, void *, const char *);

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::printf("usage: %s LIBRARY\n", argv[0]);
        return 2;
    }
    QApplication application(argc, argv);
    std::printf("host runs Qt %s\n", qVersion());
    std::fflush(stdout);
    void *library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        std::printf("not loaded: %s\n", dlerror());
        return 3;
    }
    std::printf("loaded\n");
    std::fflush(stdout);
    // The driver core is one of the library's dependencies: the lookup through its handle finds it.
    auto create = reinterpret_cast<Create>(dlsym(library, "libzorv_create"));
    auto show = reinterpret_cast<ShowProperties>(dlsym(library, "libzorv_gui_show_properties"));
    void *handle = nullptr;
    if (!create || !show || create(&handle) < 0) {
        std::printf("no entry point or driver core\n");
        return 4;
    }
    const int result = show(handle, 2, nullptr, "");
    std::printf("result %d\n", result);
    return 0;
}
