// The pixel store grows to what a stage reserves, and a checked build (the
// sanitizers' and the fuzzers') stops at once on a value past it: the store's
// memory mapping once hid a stage that wrote on without reserving.

#include <gtest/gtest.h>

#include "state/run_state.h"

namespace kestrin::testing {
namespace {

TEST(PixelStoreTest, ReserveGrowsToWhatIsAskedAndStartsZeroed) {
    PixelBuffer store;
    const std::int64_t large = 1024 * 600 + 1;
    store.Reserve(large);
    ASSERT_GE(store.Capacity(), large);
    EXPECT_EQ(store.At(large), 0U);
    store.Span(large - 9, 10)[9] = 0xABCDEF;
    EXPECT_EQ(store.At(large), 0xABCDEFU);
    store.Reserve(10);  // never shrinks
    EXPECT_EQ(store.At(large), 0xABCDEFU);
}

TEST(PixelStoreTest, CheckedBuildStopsPastWhatWasReserved) {
    if (!KESTRIN_CHECKED_MEMORY) {
        GTEST_SKIP() << "positions are checked in the sanitizer and fuzzing builds only";
    }
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    PixelBuffer store;
    const std::int64_t capacity = store.Capacity();
    EXPECT_DEATH(store.At(capacity + 1), "pixel store: 1 values from position");
    EXPECT_DEATH(store.At(0), "pixel store");
    EXPECT_DEATH(store.Span(capacity - 99, 101), "past the " + std::to_string(capacity));
    EXPECT_EQ(store.Span(capacity - 99, 100), &store.At(capacity - 99));
}

}  // namespace
}  // namespace kestrin::testing
