// LeakSanitizer defaults for the test programs that load the Firebird client
// library in their own process. Its exit-time check crashes in its tracer
// ("Tracer caught signal 11") now and then while it reads the thread-local
// storage of the database engine's threads. Without thread-local roots the
// check runs; what it then reports is the dynamic loader's own allocation
// for the library, which only thread-local storage reaches. Turning those
// roots off can add reports, never hide one. Linked into those programs only.
extern "C" const char* __lsan_default_options() { return "use_tls=0"; }
extern "C" const char* __lsan_default_suppressions() { return "leak:_dl_map_object_deps\n"; }
