// The conduit's tests run under a watch: the longest takes about 20 s (a busy
// course's lock retried to its end), so one that runs two minutes waits for
// something that does not come, and the watch names the test and where it
// waits before CTest's timeout would end it without a word.
#include "tests/support/QLXTestSupport.h"

namespace {

[[maybe_unused]] const bool kWatched = (QLXTestWatchStart(120), true);

} // namespace
