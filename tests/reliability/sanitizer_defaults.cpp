// Sanitizer options built into the programs of the sanitizer build (the environment's
// ASAN_OPTIONS and UBSAN_OPTIONS still come after these and win): stop at the first finding,
// report leaks, and end with a status of its own.
extern "C" const char* __asan_default_options() {
  return "halt_on_error=1:detect_leaks=1:detect_stack_use_after_return=1:exitcode=99";
}

extern "C" const char* __ubsan_default_options() {
  return "halt_on_error=1:print_stacktrace=1:exitcode=99";
}
