/*
 * Runs posted jobs in order on one thread; mutex_ guards jobs_ and stopping_, and wake_ signals a
 * change to either.
 */
#include "host/command_worker.h"

#include <utility>

namespace velto {

CommandWorker::CommandWorker() : thread_([this] { run(); }) {}

CommandWorker::~CommandWorker() {
  std::deque<Job> dropped;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    // Moved out here, so the waiting jobs' destructors run after the lock is released.
    dropped.swap(jobs_);
  }
  wake_.notify_all();
  thread_.join();
}

void CommandWorker::post(Job job) {
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
  }
  wake_.notify_one();
}

void CommandWorker::run() {
  for (;;) {
    Job job;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
      if (stopping_) return;
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    // Runs unlocked, so post() need not wait for it.
    job();
  }
}

}  // namespace velto
