#pragma once
// How many times slower than a plain build the sanitizers make our own code. A bound that
// tells a hand-over from a database round trip is widened by it: the engine itself is not
// instrumented, so a round trip costs what it always does, while the hand-over slows down.

namespace qzm::test {

#if defined(__SANITIZE_THREAD__)
#define QZM_THREAD_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define QZM_THREAD_CHECKED 1
#endif
#endif

#if defined(__SANITIZE_ADDRESS__)
#define QZM_ADDRESS_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QZM_ADDRESS_CHECKED 1
#endif
#endif

#if defined(QZM_THREAD_CHECKED)
inline constexpr int kCheckedSlowdown = 10;
#elif defined(QZM_ADDRESS_CHECKED)
inline constexpr int kCheckedSlowdown = 4;
#else
inline constexpr int kCheckedSlowdown = 1;
#endif

}  // namespace qzm::test
