// Emscripten's C library declares pthread_setname_np but builds it only with threads, which the web build has
// not: a name for a thread that cannot exist is accepted and kept nowhere. Linked into the web build only, until
// the preference store stops naming its writer thread in builds without threads.
#include <pthread.h>

int pthread_setname_np(pthread_t thread, const char* name) {
    (void)thread;
    (void)name;
    return 0;
}
