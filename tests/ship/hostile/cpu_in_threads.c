/* Burns CPU time in eight threads at once, without end. */
#include <pthread.h>

static const volatile char run_id[] = RUN_ID;

static void* spin(void* unused) {
    for (volatile unsigned long i = 0;; i++) {
    }
    return unused;
}

int main(void) {
    if (run_id[0] == '\0') return 9;
    pthread_t threads[8];
    for (int i = 0; i < 8; i++) pthread_create(&threads[i], 0, spin, 0);
    spin(0);
    return 0;
}
