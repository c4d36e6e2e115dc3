// First call into a library linked through a lazy stub: open the library, look the function
// up, remember it for the stub's later calls.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

struct OndravaLazyLibrary
{
    const char *soname;
    const char *names; // the functions' names one after another, each closed by a NUL
    void **table;
    unsigned long count;
    void *handle;
};

static pthread_mutex_t lock = PTHREAD_RECURSIVE_MUTEX_INITIALIZER_NP;

void *ondrava_lazy_resolve(struct OndravaLazyLibrary *library, unsigned long index)
{
    pthread_mutex_lock(&lock);
    void *function = __atomic_load_n(&library->table[index], __ATOMIC_ACQUIRE);
    if (!function) {
        if (!library->handle) {
            library->handle = dlopen(library->soname, RTLD_LAZY | RTLD_LOCAL);
            if (!library->handle) {
                fprintf(stderr, "ondrava: the library %s could not be loaded: %s\n", library->soname, dlerror());
                abort();
            }
        }
        const char *name = library->names;
        for (unsigned long i = 0; i < index; ++i)
            name += strlen(name) + 1;
        function = dlsym(library->handle, name);
        if (!function) {
            fprintf(stderr, "ondrava: %s has no function %s: %s\n", library->soname, name, dlerror());
            abort();
        }
        __atomic_store_n(&library->table[index], function, __ATOMIC_RELEASE);
    }
    pthread_mutex_unlock(&lock);
    return function;
}
