// The owner of a kernel handle: a failed CreateFileW's INVALID_HANDLE_VALUE
// is no handle, whether it comes through the constructor or reset, so a
// caller's test of the handle sees the failure and nothing is closed twice.
#include <gtest/gtest.h>

#include "win/handle.hpp"

using namespace nivra;

namespace {

HANDLE openNul() {
    return CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
}

TEST(Handle, InvalidOrNullIsNoHandleByEitherWayIn) {
    for (HANDLE given : {INVALID_HANDLE_VALUE, static_cast<HANDLE>(nullptr)}) {
        Handle constructed(given);
        EXPECT_FALSE(constructed);
        EXPECT_EQ(constructed.get(), nullptr);
        Handle reset(openNul());
        ASSERT_TRUE(reset);
        reset.reset(given);
        EXPECT_FALSE(reset);
        EXPECT_EQ(reset.get(), nullptr);
        EXPECT_TRUE(reset.close()) << "nothing left to close";
    }
}

TEST(Handle, ARealHandleIsHeldAndClosedOnce) {
    Handle held(openNul());
    ASSERT_TRUE(held);
    HANDLE raw = held.get();
    Handle moved(std::move(held));
    EXPECT_FALSE(held);
    EXPECT_EQ(moved.get(), raw);
    EXPECT_TRUE(moved.close());
    EXPECT_FALSE(moved);
    EXPECT_TRUE(moved.close()) << "a second close has nothing to close";
}

}  // namespace
