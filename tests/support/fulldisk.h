#pragma once
// A full disk for tests: a file-size limit (RLIMIT_FSIZE) with SIGXFSZ
// ignored, so that a write past the limit fails with EFBIG ("File too large")
// as it would on a full disk.  The limit holds for the whole test process
// while the object lives: choose it above the size of every file that must
// still grow meanwhile (the store) and below the file under test.
#include <sys/resource.h>

#include "platform/safefile.h"

namespace tessaly::test {

class ScopedFileSizeLimit {
 public:
  explicit ScopedFileSizeLimit(rlim_t bytes) {
    IgnoreFileSizeSignal();
    getrlimit(RLIMIT_FSIZE, &old_);
    rlimit limit = old_;
    limit.rlim_cur = bytes;
    ok_ = setrlimit(RLIMIT_FSIZE, &limit) == 0;
  }
  ~ScopedFileSizeLimit() { setrlimit(RLIMIT_FSIZE, &old_); }
  ScopedFileSizeLimit(const ScopedFileSizeLimit&) = delete;
  ScopedFileSizeLimit& operator=(const ScopedFileSizeLimit&) = delete;
  bool Ok() const { return ok_; }

 private:
  rlimit old_{};
  bool ok_ = false;
};

}  // namespace tessaly::test
