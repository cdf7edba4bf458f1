// Linked into the sanitizer builds of the game and of the tests that draw through the system's GL driver: the driver's
// own allocations (some from code it generates at run time) would be reported as our leaks. Address checks stay on.
extern "C" const char* __asan_default_options() {
    return "detect_leaks=0";
}
