#include <pthread.h>
#include <signal.h>

#include "press_control_c.h"

namespace {

// Made before main, on the main thread.
const pthread_t main_thread = pthread_self();

}  // namespace

void press_control_c() {
  pthread_kill(main_thread, SIGINT);
}
