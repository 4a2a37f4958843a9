// Sanitizer options built into the programs of the sanitizer build (the environment's
// ASAN_OPTIONS and UBSAN_OPTIONS still come after these and win): stop at the first finding,
// report leaks, and end with a status of its own.
extern "C" const char* __asan_default_options() {
  return "halt_on_error=1:detect_leaks=1:detect_stack_use_after_return=1:exitcode=99";
}

extern "C" const char* __ubsan_default_options() {
  return "halt_on_error=1:print_stacktrace=1:exitcode=99";
}

// A run's standard error is the run's own: the list of suppressions used is not added to it.
extern "C" const char* __lsan_default_options() {
  return "print_suppressions=0";
}

// fontconfig keeps a few hundred bytes of what it parses from its configuration files for the
// life of the process, out of reach of any pointer LeakSanitizer can follow; a run that writes
// address labels loads it. Only that library's own allocations are passed over.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n";
}
