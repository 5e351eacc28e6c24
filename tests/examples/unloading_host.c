/* A host without Qt that loads the library only to show the dialog and unloads it right after,
 * as a host of plug-ins does, twice. The application object the library made outlives the first
 * unloading (it keeps argv pointing into the library), so the library must stay loaded. Prints
 * what the loader says after each unloading, and each result. */
#include <zorv10/libzorv10.h>

#include <dlfcn.h>
#include <stdio.h>

typedef int (*ShowProperties)(void *handle, int mode, void *parent, const char *libraryPaths);

static int showOnce(const char *path, libzorv_handle handle)
{
    void *library = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        fprintf(stderr, "%s\n", dlerror());
        return 0;
    }
    ShowProperties show = (ShowProperties)dlsym(library, "libzorv_gui_show_properties");
    if (!show) {
        fprintf(stderr, "%s\n", dlerror());
        return 0;
    }
    printf("result: %d\n", show(handle, 2, NULL, ""));
    dlclose(library);
    void *still = dlopen(path, RTLD_NOW | RTLD_NOLOAD);
    printf("loaded after dlclose: %s\n", still ? "yes" : "no");
    if (still)
        dlclose(still);
    fflush(stdout);
    return 1;
}

int main(int argc, char **argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: %s LIBRARY\n", argv[0]);
        return 2;
    }
    libzorv_handle handle = NULL;
    if (libzorv_create(&handle) < 0 || !handle) {
        fprintf(stderr, "the driver core could not create a handle\n");
        return 1;
    }
    const int shown = showOnce(argv[1], handle) && showOnce(argv[1], handle);
    libzorv_destroy(&handle);
    return shown ? 0 : 1;
}
