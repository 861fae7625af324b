// The INI reader: syntax edge cases as small inline files, handler results,
// line numbering of long lines, and files that cannot be read.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "common/common.h"
#include "config/ini.h"
#include "config/language.h"
#include "support/test_support.h"

namespace {
// Serves as the user pointer of record(). Nothing clears it between parses, so a test that reuses
// one sees the pairs of both runs in call order.
struct Seen {
    std::vector<std::string> pairs;  // "section|key|value"
    int reject_line = 0;             // key that is rejected (0 = none)
    std::string stop_key;            // key whose handler returns -1
};

// Returns 1 to accept a pair, 0 to reject it and -1 to stop the parse. The pair is stored before
// the result is chosen, so a rejected or stopping pair still shows up in pairs.
int record(void *user, const char *section, const char *name, const char *value)
{
    Seen *seen = static_cast<Seen *>(user);
    seen->pairs.push_back(std::string(section) + "|" + name + "|" + value);
    // The emptiness test matters for input such as "=v": its key is empty and would otherwise
    // equal the default stop_key and end the parse.
    if (!seen->stop_key.empty() && seen->stop_key == name)
        return -1;
    if (std::string(name) == "reject")
        return 0;
    return 1;
}

int parse_text(const std::string &text, Seen *seen)
{
    // The explicit size, rather than a string length, keeps bytes after an embedded NUL in the
    // input. The cast is acceptable because mode "r" never writes to the buffer.
    FILE *fh = fmemopen(const_cast<char *>(text.data()), text.size(), "r");
    // fmemopen may refuse a buffer of length zero, so an empty text is read from an empty
    // temporary file instead.
    if (text.empty())
        fh = tmpfile();
    int result = ini_parse_file(fh, record, seen);
    fclose(fh);
    return result;
}

// result is 0 when every line was accepted, otherwise the number of the first bad line, counted
// from 1. pairs lists what the handler must have been given, in order.
struct IniCase {
    const char *what;
    std::string text;
    int result;
    std::vector<std::string> pairs;
};

// A std::string, so that + joins it to the literals in the table. It has to stay above CASES,
// because objects in one source file are initialised from top to bottom.
const std::string BOM = "\xEF\xBB\xBF";

const IniCase CASES[] = {
    {"empty file", "", 0, {}},
    {"no final newline", "a=1", 0, {"|a|1"}},
    {"BOM on line 1 is skipped", BOM + "a=1\n", 0, {"|a|1"}},
    {"BOM on a later line is part of the key", "a=1\n" + BOM + "b=2\n", 0, {"|a|1", "|" + BOM + "b|2"}},
    {"white space trimmed at the ends and around the separator",
     "  \tkey one  =  two words \r\n",
     0,
     {"|key one|two words"}},
    {"comments and blank lines", "; note\n# note\n\n   \na=1 ; trailing note\nb=x;y\n", 0, {"|a|1", "|b|x;y"}},
    {"# inside a value is kept", "a=1 # not a comment\n", 0, {"|a|1 # not a comment"}},
    {"colon as separator", "a: 1\n", 0, {"|a|1"}},
    {"colon after '=' stays in the value", "a=b:c\n", 0, {"|a|b:c"}},
    {"colon before '=' stays in the key", "a:b=c\n", 0, {"|a:b|c"}},
    {"'=' hidden by a comment, colon used", "a:b ;x=1\n", 0, {"|a|b"}},
    {"separator at the end gives an empty value", "a=\n", 0, {"|a|"}},
    {"separator first gives an empty key", "=v\n", 0, {"||v"}},
    {"comment right after the separator", "a = ;note\n", 0, {"|a|"}},
    {"keys before any section have the empty section", "a=1\n[s]\nb=2\n", 0, {"|a|1", "s|b|2"}},
    {"section name keeps inner spaces, text after ']' ignored", "[ my sec ] junk\nk=v\n", 0, {" my sec |k|v"}},
    {"section name cut to 49 characters", "[" + std::string(60, 'S') + "]\nk=v\n", 0, {std::string(49, 'S') + "|k|v"}},
    {"bare word is malformed, later lines still read", "a=1\nbare\nb=2\n", 2, {"|a|1", "|b|2"}},
    {"section without ']' is malformed", "[open\nk=v\n", 1, {"|k|v"}},
    {"comment inside a section header makes it malformed", "[s ;x]\nk=v\n", 1, {"|k|v"}},
    {"rejected key: first bad line reported", "a=1\nreject=1\nbare\n", 2, {"|a|1", "|reject|1"}},
    {"quotes are part of the value", "a=\"x\"\n", 0, {"|a|\"x\""}},
    {"embedded NUL ends the line's text", std::string("a=1\0junk\nb=2\n", 13), 0, {"|a|1", "|b|2"}},
    {"binary junk", "\x01\x02\xff\xfe=\x80\n\x7f\n", 2, {"|\x01\x02\xff\xfe|\x80"}},
};

TEST(IniReader, SyntaxTable)
{
    for (const IniCase &c : CASES) {
        Seen seen;
        EXPECT_EQ(parse_text(c.text, &seen), c.result) << c.what;
        EXPECT_EQ(seen.pairs, c.pairs) << c.what;
    }
}

TEST(IniReader, StopOnMinusOneReportsThatLine)
{
    Seen seen;
    seen.stop_key = "c";
    EXPECT_EQ(parse_text("a=1\nb=2\nc=3\nd=4\n", &seen), 3);
    EXPECT_EQ(seen.pairs, (std::vector<std::string>{"|a|1", "|b|2", "|c|3"}));

    Seen earlier;
    earlier.stop_key = "c";
    EXPECT_EQ(parse_text("a=1\nbare\nc=3\nd=4\n", &earlier), 2);
    EXPECT_EQ(earlier.pairs.size(), 2u);
}

TEST(IniReader, LongLineContinuesAsNextLine)
{
    // 250 characters: the first 199 form line 2, the other 51 line 3.
    std::string key = "k=" + std::string(197, 'x');  // 199 characters
    std::string tail(51, 'y');                       // no separator: malformed
    Seen seen;
    EXPECT_EQ(parse_text("a=1\n" + key + tail + "\nlast=1\n", &seen), 3);
    ASSERT_EQ(seen.pairs.size(), 3u);
    EXPECT_EQ(seen.pairs[1], "|k|" + std::string(197, 'x'));
    EXPECT_EQ(seen.pairs[2], "|last|1");

    // A later failure is numbered one higher than an editor would show.
    Seen later;
    EXPECT_EQ(parse_text(key + "a=1\nfine=1\nbare\n", &later), 4);

    // Exactly 199 characters still make one line.
    Seen exact;
    EXPECT_EQ(parse_text(key + "\nbare\n", &exact), 2);
    EXPECT_EQ(exact.pairs, (std::vector<std::string>{"|k|" + std::string(197, 'x')}));
}

TEST(IniReader, FilesThatCannotBeRead)
{
    std::string dir = TEST_TempDir();
    Seen seen;
    EXPECT_EQ(ini_parse((dir + "/missing.ini").c_str(), record, &seen), -1);
    EXPECT_EQ(ini_parse(dir.c_str(), record, &seen), INI_UNREADABLE);  // a directory is there, not readable
    EXPECT_EQ(CONFIG_IniParse((dir + "/missing.ini").c_str(), record, &seen), -1);
    // One Seen is shared by all the failed reads above, so this shows that none of them called the
    // handler.
    EXPECT_TRUE(seen.pairs.empty());

    TEST_WriteFile(dir + "/empty.ini", "");
    EXPECT_EQ(ini_parse((dir + "/empty.ini").c_str(), record, &seen), 0);
    TEST_WriteFile(dir + "/one.ini", "[s]\nk = v\n");
    EXPECT_EQ(CONFIG_IniParse((dir + "/one.ini").c_str(), record, &seen), 0);
    EXPECT_EQ(seen.pairs, (std::vector<std::string>{"s|k|v"}));
    // This is a plain TEST without the temporary directory fixture, so it removes its directory
    // itself.
    std::filesystem::remove_all(dir);
}
}  // namespace
