// Options of the sanitizer runtimes, linked into every program of a
// sanitized build: a finding ends the program with a status of its own,
// which no test takes for an expected one (the programs end with 0, 1 or
// 255, and their tests check that).
extern "C" const char* __asan_default_options() {
  return "exitcode=86:detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1:"
         "check_initialization_order=1";
}

extern "C" const char* __ubsan_default_options() { return "exitcode=87:print_stacktrace=1:halt_on_error=1"; }

// The driver keeps its two buffers until the process ends, by design; and
// gettext's libgettextpo loses a few bytes of each PO file it reads (each
// msgctxt, the header it hands out), which are not ours to free. Every other
// block still allocated at the end is a leak. The list of suppressions used
// is not printed: the tests read the programs' standard error.
extern "C" const char* __lsan_default_suppressions() { return "leak:allocateZeroed\nleak:libgettextpo\n"; }

extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
