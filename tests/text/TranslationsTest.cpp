/*
 * Tests the translated texts from both ends: what tr returns for a key in each of the four
 * languages, and whether the table behind it is consistent. The lookup tests set the process-wide
 * language, call tr and compare with UTF-8 texts, then return to English so that the next test
 * starts from there. The table tests read the rows directly. The last one walks the source
 * folders, turns each .cpp and .h file into tokens with a small scanner, picks out the literals
 * passed to tr and looks them up among the table's keys.
 */
#include "text/Translations.h"

#include "text/TranslationTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

namespace
{
// These numbers are the arguments of setCurrentLanguage and also index the columns of the rows and
// cells below, so the order must match theirs.
constexpr int english = 0, spanish = 1, chinese = 2, japanese = 3;

// Every test leaves the process in English, whatever it asserted on the way.
struct LanguageScope
{
    explicit LanguageScope (int language) { tc::setCurrentLanguage (language); }
    ~LanguageScope() { tc::setCurrentLanguage (english); }
};

// The juce::String constructor for a plain char pointer expects ASCII, so the accented and Asian
// texts have to be decoded explicitly.
juce::String utf8 (const char* text) { return juce::String::fromUTF8 (text); }

// A template, so the same cases run through tr with a const char* key and with a juce::String key.
// The number of values picks the overload; three or more all end in the last branch, which passes
// the first three.
template <typename Key>
juce::String translate (const Key& key, const std::vector<juce::String>& values)
{
    switch (values.size())
    {
        case 0: return tc::tr (key);
        case 1: return tc::tr (key, values[0]);
        case 2: return tc::tr (key, values[0], values[1]);
        default: return tc::tr (key, values[0], values[1], values[2]);
    }
}

TEST (Translations, Placeholders)
{
    struct Case
    {
        int language;
        const char* key;
        std::vector<juce::String> values;
        const char* expected;
    };

    const Case cases[] = {
        { english, "WARPING %1 OF %2", { "5", "12" }, "WARPING 5 OF 12" },
        { spanish, "WARPING %1 OF %2", { "5", "12" }, "WARPEANDO 5 DE 12" },
        { chinese, "WARPING %1 OF %2", { "5", "12" }, "正在变速 5 / 12" },
        { japanese, "WARPING %1 OF %2", { "5", "12" }, "ワープ中 5 / 12" },
        { japanese, "%1 (not connected)", { utf8 ("USB DAC") }, "USB DAC（未接続）" },
        // A value is inserted as it is, never scanned again.
        { english, "WARPING %1 OF %2", { "%2", "12" }, "WARPING %2 OF 12" },
        { spanish, "WARPING %1 OF %2", { "%2", "12" }, "WARPEANDO %2 DE 12" },
        { english, "Can't read %1", { utf8 ("Café %2 %3.wav"), "x", "y" }, "Can't read Café %2 %3.wav" },
        { english, "Live is still running the old one (%1, new: %2).\n\nRestart Live, then press SEND TO ABLETON again.",
          { "%2", "%1" }, "Live is still running the old one (%2, new: %1).\n\nRestart Live, then press SEND TO ABLETON again." },
        // Every occurrence is replaced, also where a translation moves the order.
        { english, "%1-%1-%2 not a key", { "a", "b" }, "a-a-b not a key" },
        { chinese, "Stopped: %1 files in %2.", { "3", "/music" }, "已停止：/music 中有 3 个文件。" },
        // A placeholder without a value, and "%4", are left for the caller.
        { english, "WARPING %1 OF %2", { "5" }, "WARPING 5 OF %2" },
        { english, "WARPING %1 OF %2", {}, "WARPING %1 OF %2" },
        { english, "Bar %1, beat %2: onto the nearest hit, %3 ms from Tactora's beat. %4 undoes it.", { "3", "2", "12" },
          "Bar 3, beat 2: onto the nearest hit, 12 ms from Tactora's beat. %4 undoes it." },
        { spanish, "Bar %1, beat %2: onto the nearest hit, %3 ms from Tactora's beat. %4 undoes it.", { "3", "2", "12" },
          "Compás 3, pulso 2: al golpe más cercano, a 12 ms del pulso de Tactora. %4 lo deshace." },
        // A percent sign that isn't a placeholder stays.
        { english, "Exporting at %1 BPM: %2 %", { "120", "50" }, "Exporting at 120 BPM: 50 %" },
        { english, "100% %0 %5 %", { "a", "b", "c" }, "100% %0 %5 %" },
        { english, "%1", { utf8 ("日本語") }, "日本語" },
    };

    for (const auto& c : cases)
    {
        LanguageScope scope (c.language);
        EXPECT_EQ (translate (c.key, c.values), utf8 (c.expected)) << c.key << " in language " << c.language;
        EXPECT_EQ (translate (utf8 (c.key), c.values), utf8 (c.expected)) << c.key << " as a juce::String key";
    }
}

TEST (Translations, Lookup)
{
    struct Case
    {
        int language;
        const char* key;
        const char* expected;
    };

    const Case cases[] = {
        { english, "OPEN", "OPEN" },
        { spanish, "OPEN", "ABRIR" },
        { chinese, "OPEN", "打开" },
        { japanese, "OPEN", "開く" },
        // Exact comparison: other letter case or a trailing blank is another key.
        { spanish, "open", "open" },
        { spanish, "OPEN ", "OPEN " },
        { spanish, "Not in the table", "Not in the table" },
        // Anything outside 1..3 is English.
        { -1, "OPEN", "OPEN" },
        { 4, "OPEN", "OPEN" },
        { 1000, "OPEN", "OPEN" },
        // Texts that name another platform's things read in this platform's words.
        { english, "Same as the Mac (follows its sound settings)", "Same as the system (follows its sound settings)" },
        { 7, "Same as the Mac (follows its sound settings)", "Same as the system (follows its sound settings)" },
        { spanish, "Same as the Mac (follows its sound settings)", "Igual que el sistema (sigue sus ajustes de sonido)" },
        { english, "Same as Windows (follows its sound settings)", "Same as Windows (follows its sound settings)" },
    };

    for (const auto& c : cases)
    {
        LanguageScope scope (c.language);
        EXPECT_EQ (tc::tr (c.key), utf8 (c.expected)) << c.key << " in language " << c.language;
        // The number is reported back as it was set: with 1000 the texts are English, yet
        // currentLanguage still gives 1000.
        EXPECT_EQ (tc::currentLanguage(), c.language);
    }

    // A null key gives an empty text, with or without a value.
    EXPECT_EQ (tc::tr ((const char*) nullptr), juce::String());
    EXPECT_EQ (tc::tr ((const char*) nullptr, "a"), juce::String());
}

// Rows given in full where the texts were first written; the rest follow their style.
TEST (Translations, TellingRowsInFull)
{
    // Column 0 is both the key and the English text, which works because these rows read the same
    // in English as their key.
    const std::array<const char*, 4> rows[] = {
        { "OPEN", "ABRIR", "打开", "開く" },
        { "PLAY", "PLAY", "播放", "再生" },
        { "WARPING %1 OF %2", "WARPEANDO %1 DE %2", "正在变速 %1 / %2", "ワープ中 %1 / %2" },
        { "Bar %1, beat %2: onto the nearest hit, %3 ms from Tactora's beat. %4 undoes it.",
          "Compás %1, pulso %2: al golpe más cercano, a %3 ms del pulso de Tactora. %4 lo deshace.",
          "第 %1 小节第 %2 拍：移到最近的鼓点，离 Tactora 的拍 %3 毫秒。%4 可撤销。",
          "%1 小節 %2 拍目：一番近いアタックへ、Tactora の拍から %3 ms。%4 で元に戻せます。" },
        { "Quit Tactora?", "¿Salir de Tactora?", "退出 Tactora？", "Tactoraを終了しますか？" },
        { "QUIT TACTORA", "SALIR DE TACTORA", "退出 TACTORA", "TACTORAを終了" },
        { "KEEP THE BATCH", "MANTENER EL LOTE", "保留批量", "バッチを残す" },
        { "Settings...", "Ajustes...", "设置...", "設定..." },
        { "%1 (not connected)", "%1 (no conectado)", "%1（未连接）", "%1（未接続）" },
        { "Cancelled", "Cancelado", "已取消", "キャンセルしました" },
    };

    for (const auto& row : rows)
        for (int language = english; language <= japanese; ++language)
        {
            LanguageScope scope (language);
            EXPECT_EQ (tc::tr (row[0]), utf8 (row[(size_t) language])) << row[0] << " in language " << language;
        }
}

// Every row looked up through tr in each language gives its own cell, decoded as UTF-8,
// with the placeholders filled.
TEST (Translations, EveryRowInEveryLanguage)
{
    for (const auto& row : tc::app::detail::translationRows())
    {
        // A null english cell means that the key itself is the English text.
        const std::array<const char*, 4> cells { row.english != nullptr ? row.english : row.key, row.spanish,
                                                 row.chinese, row.japanese };
        for (int language = english; language <= japanese; ++language)
        {
            LanguageScope scope (language);
            // The inserted values contain no percent sign, so replacing one placeholder after the
            // other gives the same as a single pass. All three are passed for each row; values a
            // row has no placeholder for go unused.
            const auto expected = utf8 (cells[(size_t) language]).replace ("%1", "<a>").replace ("%2", "<b>").replace ("%3", "<c>");
            EXPECT_EQ (tc::tr (row.key, "<a>", "<b>", "<c>"), expected) << row.key << " in language " << language;
        }
    }
}

// In a process of its own, so that the table is built by the racing threads themselves.
// JUCE's own file browser speaks the current language too; in English, JUCE's own words.
TEST (Translations, JuceTextsFollowTheLanguage)
{
    const struct
    {
        int language;
        const char *open, *exists;
    } cases[] = { { 2, "打开", "已经有一个名为 FLNM 的文件" }, { 3, "開く", "FLNM という名前のファイルがすでにあります" },
                  { 1, "Abrir", "Ya hay un archivo llamado: FLNM" }, { 0, "Open", "There's already a file called: FLNM" } };
    for (const auto& c : cases)
    {
        // The language has to be set before translateJuceTexts, which makes TRANS follow it.
        // English comes last in the list, so this test also ends in English without a
        // LanguageScope.
        tc::setCurrentLanguage (c.language);
        tc::translateJuceTexts();
        EXPECT_EQ (TRANS ("Open"), juce::String::fromUTF8 (c.open)) << c.language;
        EXPECT_EQ (TRANS ("There's already a file called: FLNM"), juce::String::fromUTF8 (c.exists)) << c.language;
        EXPECT_EQ (TRANS ("a text JUCE never asks for"), "a text JUCE never asks for");
    }
}

TEST (TranslationsDeathTest, FirstLookupsFromSeveralThreadsAgree)
{
    // The threadsafe style starts the test program again for the child, so no earlier test has
    // done a lookup in the process where the threads race.
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    EXPECT_EXIT (
        {
            tc::setCurrentLanguage (spanish);
            std::atomic<bool> go { false };
            std::atomic<int> wrong { 0 };
            std::vector<std::thread> threads;
            for (int i = 0; i < 8; ++i)
                threads.emplace_back ([&]
                                      {
                                          // The threads wait here until all eight exist, so that
                                          // their first lookups fall as close together as
                                          // possible.
                                          while (! go.load())
                                              std::this_thread::yield();
                                          // Wrong answers are counted rather than asserted,
                                          // because the parent judges the child by its exit code:
                                          // 0 for none, 1 otherwise.
                                          if (tc::tr ("WARPING %1 OF %2", "5", "12") != "WARPEANDO 5 DE 12"
                                              || tc::tr ("OPEN") != "ABRIR")
                                              ++wrong;
                                      });
            go = true;
            for (auto& t : threads)
                t.join();
            std::exit (wrong.load() == 0 ? 0 : 1);
        },
        ::testing::ExitedWithCode (0), "");
}

//==============================================================================
// The table's integrity.

std::array<int, 10> placeholderCounts (const char* text)
{
    // One counter per digit, so two texts can be compared whatever order their placeholders stand
    // in: "%1-%1-%2" gives 2 at index 1 and 1 at index 2. Reading p[1] stays inside the text, as
    // at the last character it is the closing zero.
    std::array<int, 10> counts {};
    for (auto p = text; *p != 0; ++p)
        if (p[0] == '%' && p[1] >= '0' && p[1] <= '9')
            ++counts[(size_t) (p[1] - '0')];
    return counts;
}

int lineBreaks (const char* text) { return (int) std::count (text, text + std::strlen (text), '\n'); }

TEST (TranslationTable, Integrity)
{
    std::set<std::string> keys;

    for (const auto& row : tc::app::detail::translationRows())
    {
        ASSERT_NE (row.key, nullptr);
        EXPECT_TRUE (keys.insert (row.key).second) << "twice: " << row.key;

        std::vector<const char*> cells { row.key, row.spanish, row.chinese, row.japanese };
        if (row.english != nullptr)
            cells.push_back (row.english);

        for (const auto* cell : cells)
        {
            ASSERT_NE (cell, nullptr) << row.key;
            EXPECT_GT (std::strlen (cell), 0u) << row.key;
            EXPECT_TRUE (juce::CharPointer_UTF8::isValidString (cell, (int) std::strlen (cell))) << row.key;
            // A translation may move its placeholders but not drop, add or repeat one. "%1 files
            // in %2" may become "%2 ... %1", since both have one of each.
            EXPECT_EQ (placeholderCounts (cell), placeholderCounts (row.key)) << row.key << " -> " << cell;
            EXPECT_EQ (lineBreaks (cell), lineBreaks (row.key)) << row.key << " -> " << cell;
        }

        // Checking the key is enough, since the cells were just compared with it and must have the
        // same counts.
        for (int p = 1; p <= 4; ++p)
            EXPECT_LE (placeholderCounts (row.key)[(size_t) p], 2) << row.key;
    }
}

//==============================================================================
// Every literal passed to tr in the sources is a key of the table.

struct TrCall
{
    int line;
    std::string text;
};

// A cursor over source text held by reference, so the string must outlive it. The position moves
// only through advance, which counts the line breaks it passes; changing i directly would make the
// reported line numbers wrong.
struct Scanner
{
    const std::string& s;
    size_t i = 0;
    int line = 1;

    // Gives a zero character past the end, so looking ahead needs no bounds check.
    char at (size_t k) const { return k < s.size() ? s[k] : '\0'; }

    void advance (size_t n = 1)
    {
        // Stops at the end of the text, so callers may ask for more than is left, as happens with
        // an unterminated literal.
        for (size_t k = 0; k < n && i < s.size(); ++k)
            if (s[i++] == '\n')
                ++line;
    }

    // Reads a quoted literal body starting after the opening quote, undoing escapes.
    std::string quoted (char quote)
    {
        // The opening quote must already be passed. An escaped quote doesn't end the loop because
        // both its characters are consumed together.
        std::string out;
        while (i < s.size() && s[i] != quote)
        {
            if (s[i] == '\\' && i + 1 < s.size())
            {
                const char e = s[i + 1];
                advance (2);
                switch (e)
                {
                    case 'n': out += '\n'; break;
                    case 't': out += '\t'; break;
                    case 'r': out += '\r'; break;
                    case '0': out += '\0'; break;
                    case 'x':
                    {
                        // Takes as many hex digits as follow, as C++ does: \x41 gives 4 * 16 + 1 =
                        // 65, the letter A.
                        int v = 0;
                        while (std::isxdigit ((unsigned char) at (i)))
                        {
                            v = v * 16 + (std::isdigit ((unsigned char) at (i)) ? at (i) - '0' : (std::tolower (at (i)) - 'a' + 10));
                            advance();
                        }
                        out += (char) v;
                        break;
                    }
                    default: out += e; break;
                }
            }
            else
            {
                out += s[i];
                advance();
            }
        }
        advance(); // closing quote
        return out;
    }

    std::string raw()
    {
        // At the quote of R"delim( ... )delim"
        advance();
        std::string delim;
        while (i < s.size() && s[i] != '(')
        {
            delim += s[i];
            advance();
        }
        advance();
        // Only the full closing mark counts, so )" inside a raw string with a delimiter doesn't
        // end it. Nothing is unescaped, as in C++.
        const auto end = s.find (")" + delim + "\"", i);
        const auto stop = end == std::string::npos ? s.size() : end;
        std::string out = s.substr (i, stop - i);
        // Skips the body, the delimiter and the two characters ) and ", which for the delimiter
        // src makes 3 + 2 = 5 after the body.
        advance (stop - i + delim.size() + 2);
        return out;
    }
};

// Comments, numbers and character literals are skipped and yield no token, so these three are
// enough.
enum class Kind
{
    identifier,
    literal,
    punctuation
};

struct Token
{
    Kind kind;
    std::string text;
    int line;
};

std::vector<Token> tokenise (const std::string& source)
{
    std::vector<Token> tokens;
    Scanner sc { source };

    while (sc.i < source.size())
    {
        const char c = source[sc.i];
        // Kept from before the token is read, as a literal or raw string may run over several
        // lines.
        const int line = sc.line;

        if (c == '/' && sc.at (sc.i + 1) == '/')
        {
            while (sc.i < source.size() && source[sc.i] != '\n')
                sc.advance();
        }
        else if (c == '/' && sc.at (sc.i + 1) == '*')
        {
            // The search starts after the opening pair, so that its star can't count as part of
            // the closing one.
            const auto end = source.find ("*/", sc.i + 2);
            sc.advance ((end == std::string::npos ? source.size() : end + 2) - sc.i);
        }
        else if (std::isalpha ((unsigned char) c) || c == '_')
        {
            // The word is read whole, which keeps the tr at the end of str or attr from being
            // taken for a call.
            std::string word;
            while (std::isalnum ((unsigned char) sc.at (sc.i)) || sc.at (sc.i) == '_')
            {
                word += source[sc.i];
                sc.advance();
            }

            const bool stringPrefix = word == "u8" || word == "u" || word == "U" || word == "L";
            // A prefix counts only when the quote follows directly; otherwise the word is an
            // ordinary identifier, such as a variable named u or R.
            const bool rawPrefix = word == "R" || word == "u8R" || word == "uR" || word == "UR" || word == "LR";
            if (sc.at (sc.i) == '"' && rawPrefix)
                tokens.push_back ({ Kind::literal, sc.raw(), line });
            else if (sc.at (sc.i) == '"' && stringPrefix)
            {
                sc.advance();
                tokens.push_back ({ Kind::literal, sc.quoted ('"'), line });
            }
            else if (sc.at (sc.i) == '\'' && stringPrefix)
            {
                sc.advance();
                sc.quoted ('\'');
            }
            else
                tokens.push_back ({ Kind::identifier, word, line });
        }
        else if (std::isdigit ((unsigned char) c))
        {
            // Numbers, digit separators (1'000) and suffixes included.
            while (std::isalnum ((unsigned char) sc.at (sc.i)) || sc.at (sc.i) == '.' || sc.at (sc.i) == '\'')
                sc.advance();
        }
        else if (c == '"')
        {
            sc.advance();
            tokens.push_back ({ Kind::literal, sc.quoted ('"'), line });
        }
        else if (c == '\'')
        {
            // Character literals are read just to get past them. Left alone, the quote in '"'
            // would open a string and swallow the code up to the next quote.
            sc.advance();
            sc.quoted ('\'');
        }
        else if (std::isspace ((unsigned char) c))
        {
            sc.advance();
        }
        else
        {
            // One character per token, so -> arrives as - and > and the member check in trLiterals
            // has to look at two tokens.
            tokens.push_back ({ Kind::punctuation, std::string (1, c), line });
            sc.advance();
        }
    }
    return tokens;
}

// The first argument of every call of a function named tr whose first argument is a
// string literal; adjacent literals are joined as the compiler joins them.
std::vector<TrCall> trLiterals (const std::string& source)
{
    const auto tokens = tokenise (source);
    std::vector<TrCall> calls;

    // A call needs three tokens: tr, the opening bracket and a literal. With a variable, as in tr
    // (key), the third is an identifier and the call is passed over. tc::tr is found too, as the
    // tokens before tr are only checked for . and ->.
    for (size_t k = 0; k + 2 < tokens.size(); ++k)
    {
        if (tokens[k].kind != Kind::identifier || tokens[k].text != "tr" || tokens[k + 1].text != "("
            || tokens[k + 2].kind != Kind::literal)
            continue;

        // A member called tr belongs to something else.
        if (k > 0 && (tokens[k - 1].text == "." || (k > 1 && tokens[k - 1].text == ">" && tokens[k - 2].text == "-")))
            continue;

        TrCall call { tokens[k + 2].line, {} };
        // Comments leave no token, so literals with one between them still count as adjacent.
        for (size_t j = k + 2; j < tokens.size() && tokens[j].kind == Kind::literal; ++j)
            call.text += tokens[j].text;
        calls.push_back (call);
    }
    return calls;
}

TEST (TranslationTable, ScannerFindsTheLiteralsTheCompilerSees)
{
    // The delimiter src lets the sample contain a raw string of its own, whose )" would otherwise
    // end it.
    const std::string source = R"src(
        auto a = tc::tr ("OPEN");
        auto b = tr ("WARPING %1 OF %2",
                     juce::String (n), "12");
        auto c = tr ("Every bar: %1 warp markers. "
                     "In between" /* a comment */ " here", x);
        auto d = tr ("say \"hi\"\n\tnow");
        // tr ("in a comment")
        /* tr ("in a block
           comment") */
        auto e = str ("not tr");  auto f = attr ("nor this");
        auto g = obj.tr ("a member");  auto h = p->tr ("another member");
        auto i = tr (key);
        char q = '"'; auto j = tr ("after a quote char");
        auto k = R"(tr ("inside a raw string"))";
        auto m = 1'000; auto n = tr (u8"prefixed");
        auto o = tr ("tab\x41");
    )src";

    const auto calls = trLiterals (source);
    std::vector<std::string> texts;
    for (const auto& c : calls)
        texts.push_back (c.text);

    const std::vector<std::string> expected { "OPEN",
                                              "WARPING %1 OF %2",
                                              "Every bar: %1 warp markers. In between here",
                                              "say \"hi\"\n\tnow",
                                              "after a quote char",
                                              "prefixed",
                                              "tabA" };
    EXPECT_EQ (texts, expected);
    ASSERT_FALSE (calls.empty());
    EXPECT_EQ (calls[0].line, 2);
    EXPECT_EQ (calls[1].line, 3);
}

// Fails whenever code passes tr a text that is not a key of the table: add the row (with
// its three translations) or use the exact wording of an existing key.
TEST (TranslationTable, EveryTrLiteralInTheSourcesIsAKey)
{
    std::set<std::string> keys;
    for (const auto& row : tc::app::detail::translationRows())
        keys.insert (row.key);

    // The build has to define this macro as the folder that holds the source folders below.
    const std::filesystem::path root (TACTORA_SOURCE_DIR);
    int files = 0;

    for (const char* folder : { "app", "analysis", "writers", "ui", "livelink", "batch", "platform" })
    {
        const auto dir = root / folder;
        if (! std::filesystem::is_directory (dir))
            continue;

        for (const auto& entry : std::filesystem::recursive_directory_iterator (dir))
        {
            const auto ext = entry.path().extension();
            if (! entry.is_regular_file() || (ext != ".cpp" && ext != ".h"))
                continue;

            std::ifstream in (entry.path(), std::ios::binary);
            std::stringstream text;
            text << in.rdbuf();
            ++files;

            // Compared byte for byte with the unescaped text, so a key written with \n in the
            // source matches the row's real line break.
            for (const auto& call : trLiterals (text.str()))
                EXPECT_TRUE (keys.count (call.text) > 0)
                    << entry.path().lexically_relative (root).string() << ":" << call.line << ": not a key of the table: \""
                    << call.text << "\"";
        }
    }

    // Without this a wrong root would scan nothing and pass.
    EXPECT_GT (files, 0);
}
} // namespace
