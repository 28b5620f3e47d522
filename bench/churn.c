/* A short-lived process for the stress run: starts `threads` threads that
 * each sleep `ms` milliseconds, waits for them and exits. Usage:
 * churn THREADS MS */
#include <pthread.h>
#include <stdlib.h>
#include <time.h>

static long sleep_ms;

static void* nap(void* arg) {
  (void)arg;
  struct timespec t = {sleep_ms / 1000, (sleep_ms % 1000) * 1000000L};
  while (nanosleep(&t, &t) != 0) {
  }
  return NULL;
}

int main(int argc, char** argv) {
  int threads = argc > 1 ? atoi(argv[1]) : 3;
  sleep_ms = argc > 2 ? atol(argv[2]) : 20;
  if (threads < 0 || threads > 64) threads = 3;
  pthread_t ids[64];
  int started = 0;
  for (int i = 0; i < threads; ++i) {
    if (pthread_create(&ids[started], NULL, nap, NULL) == 0) ++started;
  }
  nap(NULL);
  for (int i = 0; i < started; ++i) pthread_join(ids[i], NULL);
  return 0;
}
