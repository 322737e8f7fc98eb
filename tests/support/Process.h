/*
 * Starts the game binary with fork and execve, sends its stdout and stderr to two files, and
 * collects how it ended. The constructor launches, Wait polls for the end and reads both files
 * back, and the destructor kills a child that was not waited for. WaitForText lets a test watch a
 * file while the child still runs.
 */
#pragma once
// Runs the real game binary as a child process with its output captured in files.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace velmora::test {

class ChildProcess {
 public:
  struct Result {
    bool exited = false;
    int code = -1;       // exit status when exited
    int signal = 0;      // terminating signal otherwise
    bool timedOut = false;
    std::string out, err;
  };

  // workDir receives the captured stdout and stderr. extraEnv entries are "NAME=value".
  ChildProcess(std::vector<std::string> args, const std::string& workDir, std::vector<std::string> extraEnv = {})
      : outPath_(workDir + "/stdout.txt"), errPath_(workDir + "/stderr.txt") {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
      std::string kv = *e;
      bool replaced = false;
      // The compared part includes the equals sign, so HOME=/x replaces HOME= but leaves HOMEDIR=
      // alone.
      for (auto& x : extraEnv)
        if (kv.substr(0, kv.find('=') + 1) == x.substr(0, x.find('=') + 1)) replaced = true;
      if (!replaced) env.push_back(kv);
    }
    for (auto& x : extraEnv) env.push_back(x);
    args.insert(args.begin(), VELMORA_BINARY);
    // These arrays point into the strings of args and env, so neither vector may change before
    // execve. Both end in a null pointer, which execve requires. Building them before the fork
    // leaves the child only system calls to make.
    std::vector<char*> argv, envp;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
      int out = ::open(outPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      int err = ::open(errPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      // A child that never becomes the game shows in the exit code: 126 when an output file cannot
      // be opened, 127 when execve fails.
      if (out < 0 || err < 0) _exit(126);
      dup2(out, 1);
      dup2(err, 2);
      execve(argv[0], argv.data(), envp.data());
      _exit(127);
    }
  }
  ~ChildProcess() {
    if (pid_ > 0 && !reaped_) {
      ::kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // True says that the fork worked, not that the binary ran.
  bool Started() const { return pid_ > 0; }
  void Signal(int sig) const { ::kill(pid_, sig); }

  // Waits up to timeoutSeconds; a child still running then is killed and reported as timed out.
  Result Wait(double timeoutSeconds = 60) {
    Result r;
    int status = 0;
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
    for (;;) {
      pid_t got = waitpid(pid_, &status, WNOHANG);
      if (got == pid_) break;
      if (std::chrono::steady_clock::now() > end) {
        r.timedOut = true;
        ::kill(pid_, SIGKILL);
        // Blocks until the killed child is reaped, so status is filled in for the decoding below
        // and the output files are read after its end.
        waitpid(pid_, &status, 0);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Once reaped, the process id may be given to another process, so the destructor must not
    // signal it.
    reaped_ = true;
    r.exited = WIFEXITED(status);
    if (r.exited) r.code = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) r.signal = WTERMSIG(status);
    r.out = ReadFile(outPath_);
    r.err = ReadFile(errPath_);
    return r;
  }

  // A file that cannot be opened gives an empty string, so WaitForText may start before the file
  // exists.
  static std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }

  // Polls a file until it contains text; answers false after timeoutSeconds.
  static bool WaitForText(const std::string& path, const std::string& text, double timeoutSeconds) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
    while (std::chrono::steady_clock::now() < end) {
      if (ReadFile(path).find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }

 private:
  std::string outPath_, errPath_;
  pid_t pid_ = -1;
  bool reaped_ = false;
};

}  // namespace velmora::test
