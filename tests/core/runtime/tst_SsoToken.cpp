#include "runtime/SsoToken.h"

#include <gtest/gtest.h>

// Expected tokens made once with the openssl tool (PKCS#5 padding is its default), e.g.
//   printf 'abcdefgh' | openssl enc -des-ecb -K 3132333435363738
//     -provider legacy -provider default | base64 -w0
TEST(SsoToken, MatchesOpensslDesEcb)
{
    const struct
    {
        const char *name, *data, *token;
    } cases[] = {
        { "empty text is one padding block", "", "/rlZt9RkL8s=" },
        { "7 bytes get one pad byte", "abcdefg", "SGy4uByszbc=" },
        { "8 bytes gain a whole padding block", "abcdefgh", "lNRDa8O1tpP+uVm31GQvyw==" },
        { "a token text", "user01%26pw,1700000000000,1700043200000,,1,0",
            "knIDrTIvO3B5v7lpMfTCZ19qfVKOOU85G/zNgkGanfGXQRsCJyzGYP3YX+tSjViQ" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(encryptSsoToken(c.data, "12345678"), c.token);
        EXPECT_EQ(encryptSsoToken(c.data, "12345678"), c.token); // no state between calls
    }
}

TEST(SsoToken, ShortKeyGivesEmptyToken)
{
    EXPECT_EQ(encryptSsoToken("abcdefgh", "1234567"), "");
    EXPECT_EQ(encryptSsoToken("abcdefgh", ""), "");
}
