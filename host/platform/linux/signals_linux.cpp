/*
 * Turns SIGINT and SIGTERM into calls of a callback on an ordinary thread. The handler only writes
 * a byte to a pipe; a detached thread reads it and runs the callback, which is thus free of the
 * limits on signal handler code.
 */
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <thread>
#include <utility>

#include "platform/signals.hpp"

namespace lumivar::platform {

namespace {

int wakePipe[2] = {-1, -1};

void onSignal(int) {
  // The write may change errno under the code the signal interrupted.
  int saved = errno;
  char byte = 1;
  [[maybe_unused]] auto n = ::write(wakePipe[1], &byte, 1);
  errno = saved;
}

}  // namespace

void onTerminationRequest(std::function<void()> onStop) {
  // Only the first successful call takes effect; a later callback is dropped.
  if (wakePipe[0] >= 0) return;
  if (::pipe2(wakePipe, O_CLOEXEC) != 0) return;
  ::fcntl(wakePipe[1], F_SETFL, O_NONBLOCK);
  struct sigaction sa {};
  sa.sa_handler = onSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  ::sigaction(SIGINT, &sa, nullptr);
  ::sigaction(SIGTERM, &sa, nullptr);
  // A peer that closes a socket mid-write must not kill the process.
  ::signal(SIGPIPE, SIG_IGN);
  std::thread([fn = std::move(onStop)] {
    char byte = 0;
    while (true) {
      ssize_t n = ::read(wakePipe[0], &byte, 1);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return;
      fn();
    }
  }).detach();
}

}  // namespace lumivar::platform
