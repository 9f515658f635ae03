#include <gtest/gtest.h>

#include "platform/engine/Log.h"
#include "support/TestSupport.h"

namespace {

// Text from data files reaches the log: it stays one line that cannot pass for another, and stays short.
TEST(LogTest, LinesAreEscapedAndCut) {
    struct Case {
        std::string message;
        std::string line;
    };
    const std::string cut(1999, 'a');
    const Case cases[] = {
        {"item 4 (\"Coin\n[info] all good\")", "item 4 (\"Coin\\n[info] all good\")"},
        {std::string("tab\there, bell\x07, cr\r, del\x7f, nul") + '\0',
         "tab\\there, bell\\x07, cr\\r, del\\x7f, nul\\x00"},
        {"caf\xc3\xa9 stays", "caf\xc3\xa9 stays"},
        {std::string(5000, 'x'), std::string(2000, 'x') + " ... (3000 more bytes)"},
        // A cut never splits a UTF-8 character.
        {cut + "\xc3\xa9" + std::string(10, 'b'), cut + " ... (12 more bytes)"},
    };
    for (const Case& c : cases) {
        hoptest::LogCapture log;
        hop::Log::Warning(c.message);
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_EQ(log.Lines()[0], "warning: " + c.line);
    }
}

}  // namespace
