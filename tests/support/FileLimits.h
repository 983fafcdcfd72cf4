// Limits that make file operations of this process fail the way a full disk or a process out of
// file descriptors does, for as long as the object lives.
#pragma once
#include <sys/resource.h>

#include <csignal>

namespace testsupport {

// Every write that would make a file longer than `bytes` fails (EFBIG), as on a full disk.
class ScopedFileSizeLimit {
 public:
  explicit ScopedFileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    previous_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved_;
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~ScopedFileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, previous_);
  }
  ScopedFileSizeLimit(const ScopedFileSizeLimit&) = delete;
  ScopedFileSizeLimit& operator=(const ScopedFileSizeLimit&) = delete;

 private:
  rlimit saved_{};
  void (*previous_)(int) = SIG_DFL;
};

// Every open fails with EMFILE ("too many open files"), whatever the file.
class ScopedNoFreeDescriptors {
 public:
  ScopedNoFreeDescriptors() {
    ::getrlimit(RLIMIT_NOFILE, &saved_);
    rlimit limit = saved_;
    limit.rlim_cur = 0;
    ::setrlimit(RLIMIT_NOFILE, &limit);
  }
  ~ScopedNoFreeDescriptors() { ::setrlimit(RLIMIT_NOFILE, &saved_); }
  ScopedNoFreeDescriptors(const ScopedNoFreeDescriptors&) = delete;
  ScopedNoFreeDescriptors& operator=(const ScopedNoFreeDescriptors&) = delete;

 private:
  rlimit saved_{};
};

}  // namespace testsupport
