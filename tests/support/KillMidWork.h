#pragma once
// Kill tests: a forked child repeats some work that writes files, and is killed with SIGKILL at
// a moment that varies from round to round, so the kill lands at a different point each time.
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace velmora::test {

// `work` runs in the child and loops for ever, calling `finished` after each step it completed.
// Every other round waits for one finished step before the kill, so a slow machine (sanitizers,
// load) still gets that far; the others kill early. Answers whether the child died by the kill
// (false: it stopped on its own, or could not start).
inline bool KillMidWork(int round, const std::function<void(const std::function<void()>& finished)>& work) {
  int done[2];
  if (pipe(done) != 0) return false;
  pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    close(done[0]);
    work([&] {
      char c = 1;
      (void)!write(done[1], &c, 1);
    });
    _exit(0);
  }
  close(done[1]);
  if (round % 2 == 0) {
    pollfd p{done[0], POLLIN, 0};
    if (poll(&p, 1, 10000) == 1) {
      char c;
      (void)!read(done[0], &c, 1);
    }
  }
  usleep(static_cast<useconds_t>(300 + (round * 7919) % 20000));
  kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  close(done[0]);
  return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

}  // namespace velmora::test
