/*
 * Control interface of the simulated driver core. It lives in the same library as the driver
 * core's own functions (libzorv10.so) and is used by tests, benchmarks and integrators; a host
 * never needs it. All functions are safe to call from any thread.
 *
 * Returned texts are UTF-8 and stay valid until the next call of the same function on the
 * same thread.
 */
#ifndef ZORV10_SIM_H
#define ZORV10_SIM_H

#if defined(_WIN32)
#define ZORVSIM_API __declspec(dllimport)
#else
#define ZORVSIM_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Back to the built-in default world (or the one named by ZORV10_SIM_WORLD), no faults, no
 * delays, no text quirks, an empty trace and log, overlapping calls refused. Handles created
 * before stay valid; the overlapping calls and held-port refusals counted stay counted. */
ZORVSIM_API void zorvsim_reset(void);

/* Replaces the world by a world JSON text (see sim/WORLD.md). Members left out take the
 * values of the built-in default world. Returns 0, or -1 when the text does not parse. */
ZORVSIM_API int zorvsim_load_world(const char *json);
ZORVSIM_API int zorvsim_load_world_file(const char *path);

/* The built-in default world as JSON text, a starting point for worlds of one's own. */
ZORVSIM_API const char *zorvsim_default_world(void);

/* The world as it is now (device settings written and committed, cash drawer openings...). */
ZORVSIM_API const char *zorvsim_world(void);

/* Makes the driver core function `function` (for example "libzorv_open", "*" for every
 * function that returns int) fail with `code` and `description`: from its `from_call`-th call
 * counted from now (1 = the next call) for `times` calls (-1 = for ever). */
ZORVSIM_API void zorvsim_fail(const char *function, int code, const char *description, int from_call, int times);

/* Every call of `function` ("*" for all) first sleeps `ms` milliseconds. */
ZORVSIM_API void zorvsim_set_delay(const char *function, int ms);

/* How the text functions (error description, settings, string parameters) answer:
 * ZORVSIM_TEXT_NORMAL, ZORVSIM_TEXT_UNTERMINATED (the buffer is filled to its end with no
 * terminating zero), ZORVSIM_TEXT_NEGATIVE (a negative length is returned), or
 * ZORVSIM_TEXT_REPORT (the length reported is `reported` whatever the text is; the text
 * written is the real one, cut to the buffer). */
enum { ZORVSIM_TEXT_NORMAL = 0, ZORVSIM_TEXT_UNTERMINATED = 1, ZORVSIM_TEXT_NEGATIVE = 2, ZORVSIM_TEXT_REPORT = 3 };
ZORVSIM_API void zorvsim_set_text_quirk(const char *function, int quirk, int reported);

/* The calls received since the last reset or clear, one line each:
 *   "<handle id> <function>(<arguments>) -> <result>\n"
 * Handle ids count from 1 in creation order since the process started; calls without a handle
 * use id 0. Texts are quoted with "..." (UTF-8), numbers in decimal, doubles with %g, buffer
 * arguments written as their size only. Example:
 *   3 libzorv_set_param_int(65650, 7) -> 0
 *   3 libzorv_get_param_str(65603, 128) -> 12
 */
ZORVSIM_API const char *zorvsim_trace(void);
ZORVSIM_API void zorvsim_clear_trace(void);

/* With on != 0, every trace line written from then on ends with " [thread <id>]", the id of
 * the thread that made the call, so that a test can tell calls made off its GUI thread. Off
 * after a reset. zorvsim_current_thread() gives the calling thread's id in the same form. */
ZORVSIM_API void zorvsim_set_trace_threads(int on);
ZORVSIM_API unsigned long long zorvsim_current_thread(void);

/* The id that the trace uses for a handle (0 for an unknown one). */
ZORVSIM_API int zorvsim_handle_id(void *handle);

/* Calls hook(function, context) at the start of every driver core call, on the thread that
 * makes it (null: no hook). The hook runs with the simulated core's lock held: it must not call
 * the driver core or this interface. Reset removes it. */
typedef void (*zorvsim_call_hook)(const char *function, void *context);
ZORVSIM_API void zorvsim_set_call_hook(zorvsim_call_hook hook, void *context);

/* Makes libzorv_get_settings of `handle` return `text` (UTF-8) exactly as given, whatever it
 * is, until the handle's next accepted libzorv_set_settings. */
ZORVSIM_API void zorvsim_set_settings_text(void *handle, const char *text);

/* keep != 0: libzorv_set_settings keeps keys that are not settings with their values, as a
 * newer driver core that knows more keys does (and libzorv_get_settings returns them). Off at
 * reset. */
ZORVSIM_API void zorvsim_keep_unknown_settings(int keep);

/* The choice list (or mapping) `name` that libzorv_util_mapping gives is `text` exactly as
 * given, on every machine, in place of the world's; an empty or null text removes it. Reset
 * removes them all. */
ZORVSIM_API void zorvsim_set_list_text(const char *name, const char *text);

/* One call at a time on a handle, as a driver core talking to one device over one port needs:
 * a call that starts on a handle while another call still runs on it, from any thread, is
 * refused (-1, error code 11, a description naming both functions; a void function does
 * nothing, a getter answers 0 or "") and counted. On by default and after every reset; with
 * on == 0 such calls are let through, uncounted. */
ZORVSIM_API void zorvsim_refuse_overlaps(int on);

/* The overlapping calls refused since the process started or the last zorvsim_clear_overlaps
 * (a reset keeps them, so that no change of world hides one), and the first 50 of them, one
 * line each: "<handle id> <function refused> during <function running>\n". */
ZORVSIM_API int zorvsim_overlaps(void);
ZORVSIM_API const char *zorvsim_overlap_report(void);
ZORVSIM_API void zorvsim_clear_overlaps(void);

/* A port (serial device, USB path, TCP/IP address and port, of one machine) is held by the
 * handle whose connection is open on it. libzorv_open on another handle of the process refuses
 * it as a real port refuses a second open: -1, error code 4, "Порт <port> занят". Such opens
 * are counted since the process started or the last zorvsim_clear_held_port_refusals (a reset
 * keeps them), the first 50 one line each: "<handle id> <port> held by <holder's id>\n". */
ZORVSIM_API int zorvsim_held_port_refusals(void);
ZORVSIM_API const char *zorvsim_held_port_report(void);
ZORVSIM_API void zorvsim_clear_held_port_refusals(void);

/* Handles alive and device connections open, over all handles. */
ZORVSIM_API int zorvsim_live_handles(void);
ZORVSIM_API int zorvsim_open_connections(void);

/* The lines written by libzorv_log_write since the last reset or clear, each
 * "<tag>\t<level>\t<message>\n" (UTF-8). */
ZORVSIM_API const char *zorvsim_log(void);
ZORVSIM_API void zorvsim_clear_log(void);

#ifdef __cplusplus
}
#endif

#endif
