// libcurl loaded at its first use: what is refused at load and what a loaded library does.
#include "session/http/CCurlLibrary.h"

#include <QString>

#include <gtest/gtest.h>

namespace {

// Rows of files that are no usable libcurl: each is refused at load with a reason naming it.
TEST(CurlLibraryTest, AFileThatIsNoLibcurlIsRefusedAtLoadWithItsReason)
{
    struct Row
    {
        const char *name;
        QString fileName;
        QString reason;
    };
    const Row rows[] = {
        { "missing", QStringLiteral("libkx-no-such-curl.so.4"),
            QStringLiteral("libkx-no-such-curl.so.4") },
        // Loads, but has none of libcurl's functions.
        { "another library", QStringLiteral("libz.so.1"),
            QStringLiteral("lacks curl_global_init") },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const CCurlLibrary library(row.fileName);
        EXPECT_FALSE(library.isReady());
        EXPECT_TRUE(library.errorString().contains(row.reason))
            << library.errorString().toStdString();
    }
}

TEST(CurlLibraryTest, TheProcessLibraryLoadsOnceAndParsesAnAddress)
{
    const CCurlLibrary *library = CCurlLibrary::instance();
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(CCurlLibrary::instance(), library);
    EXPECT_TRUE(library->isReady());
    EXPECT_EQ(CCurlLibrary::errorText(CURLE_OK), QStringLiteral("No error"));

    // A call through the resolved functions: a relative address resolved against a base.
    CURLU *url = library->url();
    ASSERT_NE(url, nullptr);
    char *text = nullptr;
    EXPECT_EQ(library->urlSet(url, CURLUPART_URL, "http://127.0.0.1:8080/a/b", 0), CURLUE_OK);
    EXPECT_EQ(library->urlSet(url, CURLUPART_URL, "../c?d=1", 0), CURLUE_OK);
    ASSERT_EQ(library->urlGet(url, CURLUPART_URL, &text, 0), CURLUE_OK);
    EXPECT_STREQ(text, "http://127.0.0.1:8080/c?d=1");
    library->freeText(text);
    library->urlCleanup(url);
}

} // namespace
