/*
 * Starts a program with fork and execv, collects its standard output through a non-blocking pipe
 * and reports how it ended. Start must succeed once before Poll has anything to do; each Poll then
 * drains the pipe and checks for the child's end without waiting. reaped_ guards the pid: once the
 * child is reaped the system may give its number to another process, so it is no longer signalled
 * or waited for.
 */
#include "engine/os/ChildProcess.h"

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace velmora {

ChildProcess::~ChildProcess() {
  if (pid_ > 0 && !reaped_) {
    ::kill(pid_, SIGKILL);
    // This wait blocks, but briefly, since the child was just sent SIGKILL. It leaves no zombie,
    // and a signal that interrupts it only restarts it.
    while (waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
  if (fd_ >= 0) close(fd_);
}

bool ChildProcess::Start(const std::string& program, const std::vector<std::string>& args, std::string* why,
                         const std::string& errorFile) {
  auto fail = [&](const std::string& reason) {
    if (why) *why = reason + ": " + std::strerror(errno);
    return false;
  };
  if (pid_ > 0) {
    if (why) *why = "already started";
    return false;
  }
  // Everything the child needs is made before the fork: after it only plain system calls.
  std::vector<std::string> all{program};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  // Compared with getppid in the child: if the parent died before prctl took effect, no death
  // signal would come, so the child sees a different parent and exits.
  const pid_t parent = getpid();
  int fds[2];
  // Close-on-exec keeps the pipe ends out of other programs we start. The copies dup2 makes in the
  // child do not carry the flag, so they survive execv.
  if (pipe2(fds, O_CLOEXEC) != 0) return fail("no pipe");
  const int devNull = open("/dev/null", O_RDWR | O_CLOEXEC);
  const int err = errorFile.empty() ? -1 : open(errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid < 0) {
    // The closes below may change errno, and fail builds its message from it.
    const int e = errno;
    close(fds[0]);
    close(fds[1]);
    if (devNull >= 0) close(devNull);
    if (err >= 0) close(err);
    errno = e;
    return fail("cannot start " + program);
  }
  if (pid == 0) {
    // Dies with us, even when we are killed and cannot say so.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(126);
    dup2(fds[1], STDOUT_FILENO);
    if (devNull >= 0) dup2(devNull, STDIN_FILENO);
    dup2(err >= 0 ? err : devNull, STDERR_FILENO);
    // Ignored signals stay ignored across execv, so the defaults are put back.
    for (int s : {SIGINT, SIGTERM, SIGPIPE, SIGSEGV, SIGABRT}) signal(s, SIG_DFL);
    execv(argv[0], argv.data());
    _exit(127);
  }
  // While we held a write end ourselves, the read end would not report end of file after the
  // child's exit.
  close(fds[1]);
  if (devNull >= 0) close(devNull);
  if (err >= 0) close(err);
  fcntl(fds[0], F_SETFL, fcntl(fds[0], F_GETFL) | O_NONBLOCK);
  pid_ = pid;
  fd_ = fds[0];
  status_ = Status{true};
  return true;
}

void ChildProcess::Drain() {
  if (fd_ < 0) return;
  char buf[4096];
  for (;;) {
    const ssize_t n = read(fd_, buf, sizeof buf);
    if (n > 0) {
      // A child that talks without end is not ours to keep in memory.
      if (out_.size() < (1u << 20)) out_.append(buf, static_cast<size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n == 0) {
      close(fd_);
      fd_ = -1;
    }
    return;
  }
}

ChildProcess::Status ChildProcess::Poll() {
  if (pid_ <= 0 || reaped_) return status_;
  Drain();
  int st = 0;
  const pid_t got = waitpid(pid_, &st, WNOHANG);
  if (got == pid_) {
    reaped_ = true;
    // Picks up what the child wrote between the first drain and its exit.
    Drain();
    status_.running = false;
    status_.exited = WIFEXITED(st);
    status_.code = status_.exited ? WEXITSTATUS(st) : -1;
    status_.signal = WIFSIGNALED(st) ? WTERMSIG(st) : 0;
  }
  return status_;
}

void ChildProcess::Kill() {
  if (pid_ > 0 && !reaped_) ::kill(pid_, SIGKILL);
}

std::string ChildProcess::SelfPath() {
  char buf[4096];
  const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  // readlink does not terminate the text, so the length it returns is used.
  if (n <= 0) return {};
  std::string path(buf, static_cast<size_t>(n));
  // Rebuilt or removed while running: the kernel still has the file we run.
  if (path.ends_with(" (deleted)")) return "/proc/self/exe";
  return path;
}

int ChildProcess::UsableCores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  const int n = CPU_COUNT(&set);
  return n > 0 ? n : 1;
}

}  // namespace velmora
