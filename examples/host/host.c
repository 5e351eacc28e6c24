/* A host without Qt: creates a driver handle, shows the properties dialog, prints the outcome. */
#include <zorv10/libzorv10.h>
#include <zorv10/zorv10_gui.h>

#include <locale.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <wchar.h>

/* Parses the command line, then takes one driver handle through creation, the properties dialog, a
   settings printout and destruction. An unknown option, or one without its value, ends in the
   usage text and exit code 2 before a handle exists. The settings are read from the same handle
   after the dialog call returns, and both passwords are masked in the buffer before it is printed.
   The dialog's result is only printed: the exit code stays 0 whatever it was. */
static void usage(const char *program)
{
    fprintf(stderr,
            "usage: %s [--mode N] [--parent WINDOW-ID] [--library-paths DIR;DIR...]\n"
            "  --mode 0 with --parent shows the dialog as a modal child of that X11 window\n",
            program);
}

/* The passwords are secrets: the printed text shows that they are set, never what they are. */
static void maskValue(wchar_t *text, const wchar_t *key)
{
    for (wchar_t *at = wcsstr(text, key); at; at = wcsstr(at + 1, key)) {
        wchar_t *c = wcschr(at + wcslen(key), L'"');
        if (!c)
            return;
        /* Overwrites in place up to the closing quote. A backslash is masked together with the
           character after it, so an escaped quote does not end the value early: a\"b becomes four
           asterisks. */
        for (++c; *c && *c != L'"'; ++c) {
            if (*c == L'\\' && c[1])
                *c++ = L'*';
            *c = L'*';
        }
    }
}

static void printSettings(libzorv_handle handle)
{
    int size = 512;
    wchar_t *text = calloc((size_t)size, sizeof(wchar_t));
    int needed = libzorv_get_settings(handle, text, size);
    if (needed > size) {
        size = needed;
        text = realloc(text, (size_t)size * sizeof(wchar_t));
        /* realloc leaves the added characters indeterminate, so the buffer is cleared before the
           second read. */
        memset(text, 0, (size_t)size * sizeof(wchar_t));
        libzorv_get_settings(handle, text, size);
    }
    text[size - 1] = L'\0';
    maskValue(text, L"\"UserPassword\"");
    maskValue(text, L"\"AccessPassword\"");
    printf("settings: %ls\n", text);
    free(text);
}

int main(int argc, char **argv)
{
    int mode = 2;
    void *parent = NULL;
    const char *libraryPaths = "";

    /* Without this the program stays in the "C" locale, where %ls cannot be relied on to print
       non-ASCII settings text. */
    setlocale(LC_ALL, "");
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "--mode") == 0 && i + 1 < argc) {
            mode = atoi(argv[++i]);
        } else if (strcmp(argv[i], "--parent") == 0 && i + 1 < argc) {
            /* Base 0 accepts the window id in decimal or as 0x-prefixed hex. */
            parent = (void *)(unsigned long)strtoul(argv[++i], NULL, 0);
        } else if (strcmp(argv[i], "--library-paths") == 0 && i + 1 < argc) {
            libraryPaths = argv[++i];
        } else {
            usage(argv[0]);
            return 2;
        }
    }

    libzorv_handle handle = NULL;
    if (libzorv_create(&handle) < 0 || handle == NULL) {
        fprintf(stderr, "the driver core could not create a handle\n");
        return 1;
    }
    int result = libzorv_gui_show_properties(handle, mode, parent, libraryPaths);
    printf("result: %d\n", result);
    printSettings(handle);
    libzorv_destroy(&handle);
    return 0;
}
