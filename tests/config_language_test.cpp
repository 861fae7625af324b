// The language tables: the hash, loading a "language/lang*" file, lookups,
// table and pool limits, and translation switched off around file access.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "common/common.h"
#include "config/ini.h"
#include "config/language.h"
#include "config/tx.h"
#include "config_fixture.h"

namespace {
// Adds language handling to the temporary directory fixture: each test writes its own "language"
// directory and selects an entry by number.
class Language : public InTempDir {
  protected:
    void TearDown() override
    {
        // English is restored first, while the base class has yet to delete the directory and
        // clear the record, so that a table loaded by one test cannot translate texts in the next.
        CONFIG_ReadLang(0);
        InTempDir::TearDown();
    }
    // Selects language number 1, which is the file just written as long as it is the sole "lang"
    // entry in the directory. A second call with the same name replaces the file and loads it
    // again.
    void load(const std::string &text, const char *name = "lang_de.txt")
    {
        write(std::string("language/") + name, text);
        CONFIG_ReadLang(1);
    }
};

TEST(LanguageHash, Fnv1FoldedTo16Bits)
{
    EXPECT_EQ(fnv_16_str(""), 0x811C ^ 0x9DC5);
    // The 32-bit hash is folded by XOR of its upper and lower halves: 0x050C ^ 0x5D7E gives
    // 0x5872.
    EXPECT_EQ(fnv_16_str("a"), 0x050C ^ 0x5D7E);  // FNV-1 32 of "a" is 0x050C5D7E
    EXPECT_NE(fnv_16_str("Save"), fnv_16_str("save"));
}

TEST(LanguageHash, FixCrlfCutsAndUnescapes)
{
    struct Case {
        const char *in;
        const char *out;
    };
    // The text ends at the first CR or LF, and just \n and \t are unescaped. Any other backslash
    // stays, also one at the very end: the characters \x\n become \x followed by a real newline.
    const Case cases[] = {
        {"plain\r\n", "plain"}, {"a\\nb\\tc\n", "a\nb\tc"},
        {"cut\rhere\n", "cut"}, {"back\\slash\\", "back\\slash\\"},
        {"\\x\\n", "\\x\n"},    {"", ""},
    };
    for (const Case &c : cases) {
        char buf[64];
        // fix_crlf edits its argument in place, so each literal is copied into a writable buffer
        // first. The returned value is the length after cutting and unescaping.
        strcpy(buf, c.in);
        EXPECT_EQ(fix_crlf(buf), strlen(c.out)) << c.in;
        EXPECT_STREQ(buf, c.out) << c.in;
    }
}

TEST_F(Language, EnglishByDefault)
{
    CONFIG_ReadLang(0);
    EXPECT_STREQ(_tr("Save"), "Save");
    EXPECT_EQ(Transmitter.language, 0);
}

TEST_F(Language, LoadsPairsAndLooksThemUp)
{
    // The first line names the language. After it, a line starting with ":" holds an English text
    // and the line below it the translation, which may be empty. Other lines in the place of a ":"
    // line are skipped, and a final text without a following line is dropped.
    load(
        "\xEF\xBB\xBF"
        "Deutsch\r\n"
        ":Save\r\nSpeichern\r\n"
        "a comment line\n"
        ":Line one\\nLine two\nZeile eins\\nZeile zwei\\tEnde\n"
        ":Empty\n\n"
        ":Dropped at the end");
    EXPECT_EQ(Transmitter.language, 1);
    EXPECT_STREQ(_tr("Save"), "Speichern");
    // The file spells the line break as backslash and n. Keys are unescaped before they are
    // stored, so the lookup succeeds with a real newline.
    EXPECT_STREQ(_tr("Line one\nLine two"), "Zeile eins\nZeile zwei\tEnde");
    EXPECT_STREQ(_tr("Empty"), "");
    const char *other = "Not in the file";
    // Compares pointers, not characters: an unknown text comes back as the very argument, without
    // a copy.
    EXPECT_EQ(_tr(other), other);
    EXPECT_STREQ(_tr("Dropped at the end"), "Dropped at the end");
}

// _tr returns whatever the file holds, while _tr_format falls back to the English text when the
// conversions differ, since a translated format must read exactly the arguments that the caller
// passes.
TEST_F(Language, AFormatIsTranslatedOnlyWhenItReadsTheSameArguments)
{
    struct Case {
        const char *english, *translated, *used;
    };
    const Case cases[] = {
        {"Mode %d", "Modus %d", "Modus %d"},
        {"Ch%d", "Ka%2d", "Ka%2d"},                   // a width changes nothing read
        {"%d bytes left", "%d%% frei", "%d%% frei"},  // nor a literal percent sign
        {"Scale%s", "Skala%s", "Skala%s"},
        {"Timer %d", "Timer %s", "Timer %d"},     // a string where a number is passed
        {"Touch %d", "Punkt %d %d", "Touch %d"},  // one more argument than passed
        {"Binding %d", "Binden", "Binding %d"},   // one fewer: the number is the point
        {"Odd %d", "Ende %", "Odd %d"},           // a cut conversion
    };
    // "X" fills the line for the language's name; without it the first pair would be taken for
    // that line.
    std::string file = "X\n";
    for (const Case &c : cases)
        file += std::string(":") + c.english + "\n" + c.translated + "\n";
    load(file);
    for (const Case &c : cases) {
        EXPECT_STREQ(_tr(c.english), c.translated) << "the text itself is translated";
        EXPECT_STREQ(_tr_format(c.english), c.used) << c.english;
    }
}

TEST_F(Language, SameHashGivesTheFirstTranslation)
{
    std::map<uint16_t, std::string> seen;
    std::string first, second;
    // Searches for two texts with equal hashes. A 16-bit hash has 65536 values, so the loop ends
    // after 65537 texts at the latest.
    for (int i = 0; second.empty(); i++) {
        std::string s = "text " + std::to_string(i);
        // emplace keeps the existing entry when the hash is already present, so it->second is the
        // earlier text of the colliding pair.
        auto [it, fresh] = seen.emplace(fnv_16_str(s.c_str()), s);
        if (!fresh) {
            first = it->second;
            second = s;
        }
    }
    load("X\n:" + first + "\none\n:" + second + "\ntwo\n");
    EXPECT_STREQ(_tr(first.c_str()), "one");
    // Lookup goes by hash and takes the first match, which leaves "two" unreachable.
    EXPECT_STREQ(_tr(second.c_str()), "one");
}

TEST_F(Language, FilesAreNumberedAmongLangFiles)
{
    // A name that does not start with "lang" gets no number, and the comparison ignores case.
    // LANG_FR.TXT is therefore language 1 even beside readme.txt.
    write("language/readme.txt", "X\n:Save\nnope\n");
    write("language/LANG_FR.TXT", "Francais\n:Save\nEnregistrer\n");
    CONFIG_ReadLang(1);
    EXPECT_STREQ(_tr("Save"), "Enregistrer");
    EXPECT_EQ(Transmitter.language, 1);
    CONFIG_ReadLang(2);  // only one "lang" file
    EXPECT_STREQ(_tr("Save"), "Save");
    EXPECT_EQ(Transmitter.language, 0);
}

// Two failures with different results: a number without an entry resets the language to 0, while
// an entry that exists but cannot be read keeps the chosen number and shows English texts.
TEST_F(Language, UnreadableLanguagesLeaveEnglish)
{
    CONFIG_ReadLang(1);  // no directory
    EXPECT_EQ(Transmitter.language, 0);
    std::filesystem::create_directories(dir + "/language/langdir");
    CONFIG_ReadLang(1);  // the one "lang" entry is a directory
    EXPECT_EQ(Transmitter.language, 1) << "the choice stays, so that it is not saved as English";
    EXPECT_STREQ(_tr("Save"), "Save");
}

TEST_F(Language, TableAndPoolLimits)
{
    std::string text = "Many\n";
    for (int i = 0; i < 500; i++)
        text += ":e" + std::to_string(i) + "\nt" + std::to_string(i) + "\n";
    load(text);
    EXPECT_EQ(Transmitter.language, 1);
    EXPECT_STREQ(_tr("e0"), "t0");
    // The table takes 429 entries, e0 to e428. Further pairs are ignored without failing the load.
    EXPECT_STREQ(_tr("e428"), "t428");
    EXPECT_STREQ(_tr("e429"), "e429");

    // 99-character translations take 100 bytes each: 81 fit into 8192.
    text = "Long\n";
    for (int i = 0; i < 100; i++) {
        // Digits and dots add up to 99 characters, 100 bytes with the terminator. k0 to k80 use
        // 8100 bytes, and k81 would need 8200. This holds only if loading empties the pool left by
        // the 500 short entries above.
        std::string t = std::to_string(i);
        text += ":k" + t + "\n" + t + std::string(99 - t.size(), '.') + "\n";
    }
    load(text);
    EXPECT_EQ(Transmitter.language, 1);
    EXPECT_EQ(_tr("k80")[0], '8');
    EXPECT_STREQ(_tr("k81"), "k81");
}

TEST_F(Language, OverlongLineContinuesAsTranslation)
{
    // A 320-character text is cut after 298 characters (299 with the ":"); the rest is taken as the
    // translation, and the real translation line is ignored.
    std::string key(320, 'k');
    // The 320 characters split into 298 for the key and 22 for its translation. "real" then stands
    // where a ":" line is expected and is skipped, so the pair after it is read normally.
    load("X\n:" + key + "\nreal\n:next\nnaechste\n");
    EXPECT_STREQ(_tr(key.substr(0, 298).c_str()), std::string(22, 'k').c_str());
    EXPECT_STREQ(_tr("next"), "naechste");
}

// Looks the value up while the INI file is being read, which reveals whether translation is on at
// that moment. Results are appended, so a second parse extends the string.
int translate_in_handler(void *user, const char *, const char *, const char *value)
{
    *static_cast<std::string *>(user) += _tr(value);
    return 1;
}

TEST_F(Language, FileAccessIsUntranslatedAndNests)
{
    load("X\n:Save\nSpeichern\n");
    write("a.ini", "k=Save\n");
    std::string seen;
    // CONFIG_IniParse switches translation off around the handler calls and restores it
    // afterwards, as the next two checks show.
    EXPECT_EQ(CONFIG_IniParse("a.ini", translate_in_handler, &seen), 0);
    EXPECT_EQ(seen, "Save");
    EXPECT_STREQ(_tr("Save"), "Speichern");

    // The off calls are counted. After two of them, the parse and the first "on" both leave
    // translation off, and it returns with the second "on".
    CONFIG_EnableLanguage(0);
    CONFIG_EnableLanguage(0);
    EXPECT_EQ(CONFIG_IniParse("a.ini", translate_in_handler, &seen), 0);
    CONFIG_EnableLanguage(1);
    EXPECT_STREQ(_tr("Save"), "Save");
    CONFIG_EnableLanguage(1);
    EXPECT_STREQ(_tr("Save"), "Speichern");
    CONFIG_EnableLanguage(1);  // unbalanced "on" changes nothing
    EXPECT_STREQ(_tr("Save"), "Speichern");

    // A language chosen while translation is off takes effect when it is back.
    write("language/lang_fr.txt", "Y\n:Save\nEnregistrer\n");
    // With the German file gone, the French one is number 1 whatever order the directory lists its
    // entries in.
    std::filesystem::remove(dir + "/language/lang_de.txt");
    CONFIG_EnableLanguage(0);
    CONFIG_ReadLang(1);
    EXPECT_STREQ(_tr("Save"), "Save");
    CONFIG_EnableLanguage(1);
    EXPECT_STREQ(_tr("Save"), "Enregistrer");
}
}  // namespace
