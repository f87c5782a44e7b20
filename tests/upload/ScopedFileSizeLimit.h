#pragma once

#include <csignal>
#include <sys/resource.h>

// Lets no file of this process grow beyond limit bytes for the lifetime of
// the object: a write past the limit fails with EFBIG, as one fails on a
// full disk, instead of raising SIGXFSZ. The old limit and the old signal
// action come back afterwards. It holds for every thread, the upload worker
// too.
class ScopedFileSizeLimit {
public:
    explicit ScopedFileSizeLimit(rlim_t limit) {
        getrlimit(RLIMIT_FSIZE, &old);
        oldAction = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lowered = old;
        lowered.rlim_cur = limit;
        setrlimit(RLIMIT_FSIZE, &lowered);
    }
    ~ScopedFileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldAction);
    }
    ScopedFileSizeLimit(const ScopedFileSizeLimit&) = delete;
    ScopedFileSizeLimit& operator=(const ScopedFileSizeLimit&) = delete;

private:
    rlimit old{};
    void (*oldAction)(int) = SIG_DFL;
};
