/* The driver core's C interface: the only way this library reaches a device. */
#ifndef ZORV10_LIBZORV10_H
#define ZORV10_LIBZORV10_H

#include <wchar.h>

#if defined(_WIN32)
#define LIBZORV_API __declspec(dllimport)
#else
#define LIBZORV_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* An opaque pointer, so the compiler accepts a pointer of another type here without complaint. The
   simulated core takes one call at a time on a handle: by default an overlapping one is refused,
   with -1 and error code 11 where the function reports a status. */
typedef void *libzorv_handle;

/* The int result is the status, so the new handle comes back through the pointer. */
LIBZORV_API int libzorv_create(libzorv_handle *handle);
LIBZORV_API int libzorv_destroy(libzorv_handle *handle); /* sets *handle to NULL */
LIBZORV_API int libzorv_set_single_setting(libzorv_handle handle, const wchar_t *key, const wchar_t *value);
LIBZORV_API int libzorv_apply_single_settings(libzorv_handle handle);
/* The result is a text length rather than a plain status, as it also is for the error description
   and string parameters. */
LIBZORV_API int libzorv_get_settings(libzorv_handle handle, wchar_t *settings, int size);
LIBZORV_API int libzorv_set_settings(libzorv_handle handle, const wchar_t *settings);
/* In the simulated core a second open drops the handle's earlier connection first, and a port held
   by another handle gives -1 with error code 4. */
LIBZORV_API int libzorv_open(libzorv_handle handle);
LIBZORV_API int libzorv_close(libzorv_handle handle);
LIBZORV_API int libzorv_query_data(libzorv_handle handle);
LIBZORV_API int libzorv_util_mapping(libzorv_handle handle);
LIBZORV_API int libzorv_read_device_setting(libzorv_handle handle);
LIBZORV_API int libzorv_write_device_setting(libzorv_handle handle);
LIBZORV_API int libzorv_commit_settings(libzorv_handle handle);
LIBZORV_API int libzorv_open_drawer(libzorv_handle handle);
LIBZORV_API int libzorv_get_remote_server_info(libzorv_handle handle);
LIBZORV_API int libzorv_error_code(libzorv_handle handle);
LIBZORV_API int libzorv_error_description(libzorv_handle handle, wchar_t *value, int size);
/* The setters return nothing, so the call itself cannot tell its caller that it was refused. */
LIBZORV_API void libzorv_set_param_int(libzorv_handle handle, int param_id, unsigned int value);
LIBZORV_API void libzorv_set_param_bool(libzorv_handle handle, int param_id, int value);
LIBZORV_API void libzorv_set_param_double(libzorv_handle handle, int param_id, double value);
LIBZORV_API void libzorv_set_param_str(libzorv_handle handle, int param_id, const wchar_t *value);
LIBZORV_API unsigned int libzorv_get_param_int(libzorv_handle handle, int param_id);
LIBZORV_API int libzorv_get_param_bool(libzorv_handle handle, int param_id);
LIBZORV_API double libzorv_get_param_double(libzorv_handle handle, int param_id);
LIBZORV_API int libzorv_get_param_str(libzorv_handle handle, int param_id, wchar_t *value, int size);
LIBZORV_API const char *libzorv_get_version_string(void);
LIBZORV_API int libzorv_log_write(const wchar_t *tag, int level, const wchar_t *message);

#ifdef __cplusplus
}
#endif

#endif
