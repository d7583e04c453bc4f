// A thread of its own for the page's commands that touch only the task files
// and the state: reading, parsing and writing a 100,000-line file takes a
// good part of a second, which on the main thread would freeze the window
// (no input, no frames) for as long. Jobs run one at a time, in the order
// they were posted, as commands on the main thread did; each hands its
// answer back to the main thread itself. Both backends use it.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace velto {

class CommandWorker {
 public:
  using Job = std::function<void()>;

  CommandWorker();
  // Lets the running job finish and joins; jobs not started yet are dropped
  // here, on the calling thread (whatever they hold is released here).
  ~CommandWorker();
  CommandWorker(const CommandWorker&) = delete;
  CommandWorker& operator=(const CommandWorker&) = delete;

  void post(Job job);

 private:
  void run();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Job> jobs_;
  bool stopping_ = false;
  std::thread thread_;  // last: starts once the rest is built
};

}  // namespace velto
