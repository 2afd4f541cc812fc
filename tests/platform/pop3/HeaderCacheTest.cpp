// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/pop3/HeaderCache.h"

#include <gtest/gtest.h>

using namespace nuv::pop3;

namespace {

// Checks that the cache finds headers only under the id and size they were kept with, and lets
// them go when the server or user changes or a listing no longer names them. The helper makes an
// entry with a single Subject header and a byte count that is independent of the text. Each test
// calls useFor before it keeps anything.
HeaderCache::Entry entry(const QString& subject, qint64 bytes)
{
    return {std::make_shared<const HeaderCollection>(QList<DocHeader>{{"Subject", subject}}),
            bytes,
            {}};
}

TEST(HeaderCacheTest, AnswersOnlyForTheSameIdAndSizeOfTheSameServerAndUser)
{
    HeaderCache cache;
    cache.useFor("pop.example.org:110", "alice");
    cache.keep("a", 100, entry("one", 20));
    ASSERT_NE(cache.find("a", 100), nullptr);
    EXPECT_EQ(cache.find("a", 100)->headers->Item(1).Value, "one");
    EXPECT_EQ(cache.find("a", 100)->bytes, 20);
    EXPECT_EQ(cache.find("a", 101), nullptr);
    EXPECT_EQ(cache.find("b", 100), nullptr);
    EXPECT_EQ(cache.find("", 100), nullptr);

    // Naming the same server and user again must not empty the cache.
    cache.useFor("pop.example.org:110", "alice");
    EXPECT_NE(cache.find("a", 100), nullptr);
    cache.useFor("pop.example.org:110", "bob");
    EXPECT_EQ(cache.find("a", 100), nullptr);
    cache.keep("a", 100, entry("one", 20));
    // Only the port differs, which is enough to make it another server.
    cache.useFor("pop.example.org:995", "bob");
    EXPECT_EQ(cache.size(), 0);
}

TEST(HeaderCacheTest, EachListingKeepsOnlyWhatItNames)
{
    HeaderCache cache;
    cache.useFor("server", "user");
    cache.keep("a", 1, entry("a", 1));
    cache.keep("b", 2, entry("b", 2));
    cache.keep("c", 3, entry("c", 3));

    // b is gone from the mailbox, c is listed with another size.
    cache.keepOnlyListed({"a", "c", "d"}, {1, 30, 4});
    EXPECT_NE(cache.find("a", 1), nullptr);
    EXPECT_EQ(cache.find("b", 2), nullptr);
    EXPECT_EQ(cache.find("c", 3), nullptr);
    // Only a is left: d was listed but never kept, and a listing adds no entry.
    EXPECT_EQ(cache.size(), 1);

    // What is kept after a listing counts as listed by it; the next listing must name it.
    cache.keep("d", 4, entry("d", 4));
    cache.keepOnlyListed({"d"}, {4});
    EXPECT_EQ(cache.find("a", 1), nullptr);
    EXPECT_NE(cache.find("d", 4), nullptr);
}

} // namespace
