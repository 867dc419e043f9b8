// Command lines and the arguments the C runtime's rules give for them (the
// program name left out). Shared by the portable test of the splitting and by
// the Windows test that passes each line to a real process.
#pragma once

#include <string>
#include <vector>

namespace testcases {

struct SplitCase {
  const char* what;
  const char* line;
  std::vector<std::string> args;
};

inline const SplitCase kSplitCases[] = {
    {"empty command line", "", {}},
    {"program name alone", "veloran.exe", {}},
    {"blanks separate, runs of them count once", "v a  b\t\tc \t", {"a", "b", "c"}},
    {"quotes keep blanks and are dropped", R"(v "a b" "c	d")", {"a b", "c\td"}},
    {"quotes may open mid-argument", R"(v a"b c"d)", {"ab cd"}},
    {"an empty pair is an empty argument", R"(v "" x "")", {"", "x", ""}},
    {"\"\" inside quotes is one quote, quoting goes on", R"(v "a ""b"" c")", {R"(a "b" c)"}},
    {"\"\" outside quotes opens and closes", R"(v a""b)", {"ab"}},
    {"four quotes give one", R"(v """")", {"\""}},
    {"backslashes without a quote are literal", R"(v C:\a\\b\ d\\)", {R"(C:\a\\b\)", R"(d\\)"}},
    {"1 backslash before a quote: a literal quote", R"(v a\"b)", {R"(a"b)"}},
    {"2 backslashes: 1, and the quote switches", R"(v a\\"b c")", {R"(a\b c)"}},
    {"3 backslashes: 1 and a literal quote", R"(v a\\\"b)", {R"(a\"b)"}},
    {"4 backslashes: 2, and the quote switches", R"(v "a\\\\" b)", {R"(a\\)", "b"}},
    {"a quoted folder ending in a backslash",
     R"(v --scan "D:\my dir\\")",
     {"--scan", R"(D:\my dir\)"}},
    {"an unclosed quote runs to the end", R"(v "a b)", {"a b"}},
    {"quoted program name with blanks",
     R"("C:\Program Files\Veloran\veloran.exe" --scan D:)",
     {"--scan", "D:"}},
    {"backslashes in the program name escape nothing", R"("C:\dir\"x y)", {"y"}},
    {"the program name ends at a blank", "v\t--heat", {"--heat"}},
    {"non-ASCII text passes through", "v 資料夾 \"空白 名稱\"", {"資料夾", "空白 名稱"}},
};

}  // namespace testcases
