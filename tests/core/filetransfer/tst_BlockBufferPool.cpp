// The pool of block buffers: a buffer comes back only once every other holder has let it go.
#include "filetransfer/CIMBlockBufferPool.h"

#include <gtest/gtest.h>

#include <thread>

TEST(BlockBufferPool, aBufferComesBackOnlyWhenNoOneElseHoldsIt)
{
    CIMBlockBufferPool pool(2);
    QByteArray first = pool.take(1000);
    ASSERT_EQ(first.size(), 1000);
    EXPECT_TRUE(first.isDetached()) << "the taker writes without a copy";
    const char *memory = first.constData();
    pool.keep(first);

    // Still held by the block that went on: a fresh buffer.
    QByteArray second = pool.take(1000);
    EXPECT_NE(second.constData(), memory);

    // Let go on another thread, as a socket or a worker does: the same memory, again alone.
    std::thread([held = std::move(first)]() mutable { held = QByteArray(); }).join();
    QByteArray again = pool.take(800);
    EXPECT_EQ(again.constData(), memory);
    EXPECT_EQ(again.size(), 800);
    EXPECT_TRUE(again.isDetached());
    // Taken out, it is not handed out twice.
    EXPECT_NE(pool.take(800).constData(), memory);
}

TEST(BlockBufferPool, keepsNoMoreThanItsCapacityAndNoLargeBuffers)
{
    // A kept buffer is shared with the pool; one it did not keep stays its holder's alone.
    CIMBlockBufferPool pool(1);
    QByteArray a = pool.take(100);
    QByteArray b = pool.take(100);
    const char *aMemory = a.constData();
    pool.keep(a);
    EXPECT_FALSE(a.isDetached());
    pool.keep(b); // full, and the one it holds is still in use
    EXPECT_TRUE(b.isDetached());
    a = QByteArray();
    b = QByteArray();
    EXPECT_EQ(pool.take(100).constData(), aMemory);

    QByteArray large = pool.take(CIMBlockBufferPool::MAX_KEPT_SIZE + 1);
    pool.keep(large);
    EXPECT_TRUE(large.isDetached());

    // A buffer too small for what is asked is not taken.
    QByteArray small = pool.take(10);
    const char *smallMemory = small.constData();
    pool.keep(small);
    small = QByteArray();
    EXPECT_NE(pool.take(5000).constData(), smallMemory);
}
