#pragma once
// A program run beside the game, its standard output read as it comes without ever waiting on
// it: the frame loop polls. Standard input and error go to /dev/null (or error to a file). The
// child ends with us: it is killed when this object goes or when our process dies.
#include <string>
#include <vector>

namespace velmora {

class ChildProcess {
 public:
  struct Status {
    bool running = false;
    bool exited = false;  // ended on its own, with code
    int code = -1;
    int signal = 0;       // killed by this signal otherwise
  };

  ChildProcess() = default;
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Starts program (a path, not looked up) with args (argv[1] on). False with the reason when
  // it cannot; a program that exists but cannot be run ends with code 127.
  bool Start(const std::string& program, const std::vector<std::string>& args, std::string* why = nullptr,
             const std::string& errorFile = "");
  // Reads what the child wrote since the last call and reaps it once it has ended.
  Status Poll();
  const std::string& Output() const { return out_; }
  // SIGKILL; Poll then reports the signal.
  void Kill();
  int pid() const { return pid_; }

  // The running program's own file (/proc/self/exe), to start another copy of the game.
  static std::string SelfPath();
  // The cores this process may run on (its affinity mask, so taskset counts), at least 1.
  static int UsableCores();

 private:
  void Drain();
  int pid_ = -1;
  int fd_ = -1;
  bool reaped_ = false;
  Status status_;
  std::string out_;
};

}  // namespace velmora
