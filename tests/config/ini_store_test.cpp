// The INI text store: file form, escaping, tolerant reading and get results.
#include "core/ini/ini_store.h"

#include "support/test_files.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Lets std::unique_ptr release a store through Ini_Dispose, so each test store is freed even when
// a failed ASSERT leaves the test early.
struct StoreDeleter {
    void operator()(IniStore* store) const { Ini_Dispose(store); }
};
using Store = std::unique_ptr<IniStore, StoreDeleter>;

Store NewStore()
{
    return Store(Ini_New(0));
}

// A store read from the given file bytes.
Store ReadText(const std::string& bytes)
{
    // The temporary directory and the file in it are removed when this function returns; the store
    // keeps what it read, so the file is only needed for the Ini_ReadFromFile call.
    TemporaryDirectory dir;
    const std::string path = dir.file("read.ini");
    WriteFileBytes(path, bytes);
    Store store = NewStore();
    // EXPECT rather than ASSERT, because ASSERT_* can only be used in functions returning void and
    // this one returns the store.
    EXPECT_EQ(Ini_ReadFromFile(store.get(), path), kIniOk);
    return store;
}

// The file bytes written for the store.
std::string WrittenText(IniText store)
{
    TemporaryDirectory dir;
    const std::string path = dir.file("written.ini");
    // A failed write still reaches the caller's comparison: ReadFileBytes returns "<missing>" when
    // the file cannot be opened.
    EXPECT_EQ(Ini_WriteToFile(store, path), kIniOk);
    return ReadFileBytes(path);
}

std::string GetString(IniText store, const char* section, const char* tag, int& result,
                      int bufferSize = 4096)
{
    // The buffer starts non-empty so each test sees what the get leaves in it; the missing-item
    // cases of readerIsTolerant expect "", so a get that finds nothing clears the buffer.
    std::string buffer = "previous";
    // bufferSize defaults to 4096, which is larger than any value used here;
    // getStringUnescapesAndFitsTheBuffer passes small sizes to check cutting.
    result = Ini_GetStringIntoBuffer(store, section, tag, buffer, bufferSize);
    return buffer;
}

// String values are written quoted, with backslashes doubled, and ints are written bare. A null
// string is written like an empty one, and blanks around a tag are trimmed. Each line ends in CR
// LF, each section ends with a blank line, and sections appear in the order of their first put.
TEST(IniStore, writesSectionsItemsAndLineEndsByteForByte)
{
    Store store = NewStore();
    Ini_PutString(store.get(), "GENERAL INFO", "FILE TYPE:", "Panel Settings");
    Ini_PutString(store.get(), "GENERAL INFO", "Dir", "D:\\data");
    Ini_PutString(store.get(), "GENERAL INFO", "Empty", "");
    Ini_PutString(store.get(), "GENERAL INFO", "Missing", static_cast<const char*>(nullptr));
    // -2147483647 - 1 is the most negative int; it is written as an expression because the literal
    // 2147483648 does not fit in an int.
    Ini_PutInt(store.get(), "Numbers", "Negative", -2147483647 - 1);
    Ini_PutInt(store.get(), "Numbers", "Zero", 0);
    Ini_PutInt(store.get(), "Numbers", "  Padded tag  ", 1000);

    EXPECT_EQ(WrittenText(store.get()), "[GENERAL INFO]\r\n"
                                        "FILE TYPE: = \"Panel Settings\"\r\n"
                                        "Dir = \"D:\\\\data\"\r\n"
                                        "Empty = \"\"\r\n"
                                        "Missing = \"\"\r\n"
                                        "\r\n"
                                        "[Numbers]\r\n"
                                        "Negative = -2147483648\r\n"
                                        "Zero = 0\r\n"
                                        "Padded tag = 1000\r\n"
                                        "\r\n");
}

// Tab, LF and CR become \t, \n and \r, and quotes and backslashes get a backslash in front. Other
// bytes below 32, and byte 127, become \x with two lower-case hex digits. Bytes above 127, and INI
// syntax such as ; [ ] =, pass unchanged inside the quotes.
TEST(IniStore, escapesControlCharactersQuotesAndBackslashes)
{
    struct Case {
        std::string text;
        const char* written;
    };
    const Case cases[] = {
        {"a\tb", "a\\tb"},
        {"a\nb\rc", "a\\nb\\rc"},
        {"say \"hi\"", "say \\\"hi\\\""},
        {"D:\\data", "D:\\\\data"},
        {"\x01", "\\x01"},
        {"\x1f\x7f", "\\x1f\\x7f"},
        {std::string("a\0b", 3), "a\\x00b"},
        {"caf\xC3\xA9 \xFF", "caf\xC3\xA9 \xFF"}, // bytes above 127 pass through
        {"; [x] = y", "; [x] = y"},
    };
    for (const Case& c : cases) {
        Store store = NewStore();
        Ini_PutString(store.get(), "S", "T", c.text);
        EXPECT_EQ(WrittenText(store.get()), "[S]\r\nT = \"" + std::string(c.written) + "\"\r\n\r\n")
            << c.written;
    }
}

TEST(IniStore, stringsReadBackAsPut)
{
    // Every byte value from 1 to 255, once each, so every escape form and the pass-through of high
    // bytes are read back in one value.
    std::string allBytes;
    for (int code = 1; code < 256; ++code)
        allBytes += static_cast<char>(code);
    // The 80, 81 and 200 character lengths sit around the 80-character piece size. In the split
    // cases, 79 'd' plus a tab escaped to two characters puts the backslash last in piece one and
    // the 't' in piece two, so the reader must join the pieces before it unescapes.
    const std::string cases[] = {
        "",
        "D:\\data",
        " leading and trailing blanks ",
        "\"quoted\"",
        std::string(80, 'a'),
        std::string(81, 'b'),
        std::string(200, 'c'),
        std::string(79, 'd') + "\t" + std::string(100, 'e'),   // \t split over two pieces
        std::string(78, 'f') + "\x01" + std::string(100, 'g'), // \x01 split after "\x"
        std::string(79, 'h') + "\\",                           // "\\" split at the very end
        allBytes,
        std::string(300, ' '),
    };
    for (const std::string& text : cases) {
        Store written = NewStore();
        Ini_PutString(written.get(), "Section", "Tag", text);
        // The round trip goes through the file bytes into a fresh store, so a put and get on the
        // same in-memory store is not what is checked here.
        Store read = ReadText(WrittenText(written.get()));
        int result = 0;
        EXPECT_EQ(GetString(read.get(), "Section", "Tag", result), text) << text;
        EXPECT_EQ(result, kIniFound);
    }
}

// A value longer than 80 characters is written as items "<tag> LineNNNN" with four-digit numbers
// from 1. Each piece holds 80 characters and the last holds the rest, for example 200 gives 80,
// 80, 40. A value of exactly 80 stays one plain line.
TEST(IniStore, longValuesAreWrittenIn80CharacterPieces)
{
    struct Case {
        std::size_t length;
        std::vector<std::size_t> pieces; // empty: one plain line
    };
    const Case cases[] = {{80, {}}, {81, {80, 1}}, {200, {80, 80, 40}}, {240, {80, 80, 80}}};
    for (const Case& c : cases) {
        Store store = NewStore();
        Ini_PutString(store.get(), "S", "Output Directory", std::string(c.length, 'x'));
        std::string expected = "[S]\r\n";
        if (c.pieces.empty())
            expected += "Output Directory = \"" + std::string(c.length, 'x') + "\"\r\n";
        for (std::size_t i = 0; i < c.pieces.size(); ++i) {
            // "Line000" plus the number is only right for pieces 1 to 9, which is as far as these
            // cases go.
            expected += "Output Directory Line000" + std::to_string(i + 1) + " = \"" +
                        std::string(c.pieces[i], 'x') + "\"\r\n";
        }
        EXPECT_EQ(WrittenText(store.get()), expected + "\r\n") << c.length;
    }
}

// Tags are cut to 255 characters. For a multi-line value the tag is cut to 246, so that 246 plus "
// Line0001" (9 characters) is still 255; the extra "x" of the second tag is dropped by that cut.
TEST(IniStore, longTagsAreCut)
{
    Store store = NewStore();
    const std::string tag(300, 't');
    Ini_PutInt(store.get(), "S", tag, 5);
    Ini_PutString(store.get(), "S", tag + "x", std::string(81, 'v'));
    const std::string text = WrittenText(store.get());
    EXPECT_NE(text.find("\r\n" + std::string(255, 't') + " = 5\r\n"), std::string::npos);
    EXPECT_NE(text.find("\r\n" + std::string(246, 't') + " Line0001 = \""), std::string::npos);
    EXPECT_NE(text.find("\r\n" + std::string(246, 't') + " Line0002 = \"v\"\r\n"),
              std::string::npos);
}

// Lookup ignores case and surrounding blanks, so "s"/"B" matches [S] and the read item "b". The
// put replaces that first match in place with the new spelling, and the later " B  = 4" duplicate
// is not written. A new section goes at the end, and unquoted values read from the file are
// written back unquoted.
TEST(IniStore, putReplacesItemsOfTheSameTagInPlace)
{
    Store store = ReadText("[S]\r\nA = 1\r\nb = 2\r\nC = 3\r\n B  = 4\r\n");
    Ini_PutInt(store.get(), "s", "B", 9);
    Ini_PutString(store.get(), "New", "X", "x");
    EXPECT_EQ(WrittenText(store.get()), "[S]\r\nA = 1\r\nB = 9\r\nC = 3\r\n\r\n"
                                        "[New]\r\nX = \"x\"\r\n\r\n");
}

// One file text, and the results of getting one item from it.
struct ReadCase {
    const char* name;
    std::string file;
    const char* section;
    const char* tag;
    // The cases below use 1 when the item is found and 0 when it is not.
    int result;           // of Ini_GetStringIntoBuffer
    const char* expected; // buffer after the get
};

// Any of CR, LF, CR LF, LF CR or NUL ends a line, and lines starting with ';' after blanks are
// skipped. Items before any section, and lines without '=', are ignored. An empty unquoted value
// counts as missing, but a quoted empty value is found. A header runs to its last ']'. Headers
// with trailing junk, without a ']', or with a blank name are ignored, and the section before them
// stays current. Lines are cut to 1024 bytes.
TEST(IniStore, readerIsTolerant)
{
    const std::string crlf = "[Sensor 1]\r\nSensorname = \"Pump\"\r\n\r\n";
    const ReadCase cases[] = {
        {"CR LF", crlf, "Sensor 1", "Sensorname", 1, "Pump"},
        {"LF only", "[Sensor 1]\nSensorname = \"Pump\"\n\n", "Sensor 1", "Sensorname", 1, "Pump"},
        {"CR only", "[Sensor 1]\rSensorname = \"Pump\"\r\r", "Sensor 1", "Sensorname", 1, "Pump"},
        {"LF CR", "[Sensor 1]\n\rSensorname = \"Pump\"", "Sensor 1", "Sensorname", 1, "Pump"},
        {"NUL", std::string("[Sensor 1]\0Sensorname = \"Pump\"\0", 31), "Sensor 1", "Sensorname", 1,
         "Pump"},
        {"lower case", "[sensor 1]\nsensorname = abc\n", "Sensor 1", "Sensorname", 1, "abc"},
        {"blanks", "  [  Sensor 1  ]  \n\t Sensorname\t=\t \"x\" \n", " SENSOR 1", "sensorname ", 1,
         "x"},
        {"comment", "[S]\n; T = 1\n  ;T = 2\nT = 3\n", "S", "T", 1, "3"},
        {"item before section", "T = 1\n[S]\n", "S", "T", 0, ""},
        {"no equals", "[S]\nT 1\n", "S", "T", 0, ""},
        {"empty value", "[S]\nT =   \n", "S", "T", 0, ""},
        {"quoted empty", "[S]\nT = \"\"\n", "S", "T", 1, ""},
        {"quoted blanks", "[S]\nT = \"  \"\n", "S", "T", 1, "  "},
        {"lone quote", "[S]\nT = \"\n", "S", "T", 1, "\""},
        {"equals in value", "[S]\nT = a=b\n", "S", "T", 1, "a=b"},
        {"unquoted escapes", "[S]\nT = a\\tb\n", "S", "T", 1, "a\tb"},
        {"first duplicate wins", "[S]\nT = 1\nT = 2\n", "S", "T", 1, "1"},
        {"first section wins", "[S]\nU = 1\n[S]\nT = 2\n", "S", "T", 0, ""},
        {"header with junk", "[S]\n[Other] junk\nT = 1\n", "S", "T", 1, "1"},
        {"header without close", "[S]\n[Other\nT = 1\n", "S", "T", 1, "1"},
        {"empty header", "[S]\n[  ]\nT = 1\n", "S", "T", 1, "1"},
        {"last bracket closes", "[a]b]\nT = 1\n", "a]b", "T", 1, "1"},
        {"missing section", crlf, "Sensor 2", "Sensorname", 0, ""},
        {"missing tag", crlf, "Sensor 1", "Sensor Enable", 0, ""},
        {"line cut at 1024", "[S]\nT = " + std::string(1020, 'a') + "bcdef\n", "S", "T", 1,
         "aaaa"}, // checked by length below
    };
    // For duplicate tags or duplicate section names, the first one wins; the later one is never
    // looked at by a get.
    for (const ReadCase& c : cases) {
        Store store = ReadText(c.file);
        int result = -1;
        const std::string value = GetString(store.get(), c.section, c.tag, result);
        EXPECT_EQ(result, c.result) << c.name;
        // The expected 1020 'a' do not fit the table's const char*, so this case is picked out by
        // name; "T = " plus 1020 'a' is exactly the 1024 bytes kept.
        if (std::string_view(c.name) == "line cut at 1024")
            EXPECT_EQ(value, std::string(1020, 'a')) << c.name;
        else
            EXPECT_EQ(value, c.expected) << c.name;
    }
}

// A "<tag> Line<digits>" item with number 1 starts a joined value. Each following item with a Line
// suffix is appended, whatever its tag or number, until a plain item or another number 1. Without
// number 1 the item keeps its full tag. Pieces are joined before unescaping: "a\" + "x41\" gives
// "a\x41\", which becomes "aA". A trailing lone backslash is dropped, and quoted and unquoted
// pieces may be mixed.
TEST(IniStore, multiLineItemsJoinByTheirLineNumbers)
{
    const ReadCase cases[] = {
        {"three pieces", "[S]\nT Line0001 = \"ab\"\nT Line0002 = \"cd\"\nT Line0003 = \"e\"\n", "S",
         "T", 1, "abcde"},
        {"short numbers", "[S]\nT Line1 = ab\nt line2 = cd\n", "S", "T", 1, "abcd"},
        {"later numbers play no part", "[S]\nT Line0001 = a\nU Line0007 = b\nV Line0002 = c\n", "S",
         "T", 1, "abc"},
        {"ends at a plain item", "[S]\nT Line0001 = a\nX = b\nT Line0002 = c\n", "S", "T", 1, "a"},
        {"ends at number 1", "[S]\nT Line0001 = a\nT Line0001 = b\n", "S", "T", 1, "a"},
        {"no first piece", "[S]\nT Line0002 = a\n", "S", "T", 0, ""},
        {"no first piece keeps its tag", "[S]\nT Line0002 = a\n", "S", "T Line0002", 1, "a"},
        {"escape split over pieces", "[S]\nT Line0001 = \"a\\\"\nT Line0002 = \"x41\\\"\n", "S",
         "T", 1, "aA"},
        {"quoted flag of the first piece", "[S]\nT Line0001 = \"a\"\nT Line0002 = b\n", "S", "T", 1,
         "ab"},
        {"suffix needs digits", "[S]\nT Line = a\n", "S", "T Line", 1, "a"},
    };
    for (const ReadCase& c : cases) {
        Store store = ReadText(c.file);
        int result = -1;
        EXPECT_EQ(GetString(store.get(), c.section, c.tag, result), c.expected) << c.name;
        EXPECT_EQ(result, c.result) << c.name;
    }
}

// Blanks inside quotes are trimmed, then one optional sign and decimal digits within int range are
// accepted. Anything else gives -5021 and leaves the value at 77. An empty, blank or absent item
// gives 0.
TEST(IniStore, getIntAcceptsOnlyWholeIntegers)
{
    struct Case {
        const char* line; // item line in section [S]
        int result;
        int value; // 77 = left unchanged
    };
    const Case cases[] = {
        {"T = 1000", 1, 1000},
        {"T = \"1000   \"", 1, 1000},
        {"T = \"  -12\"", 1, -12},
        {"T = +5", 1, 5},
        {"T = -0", 1, 0},
        {"T = 2147483647", 1, 2147483647},
        {"T = -2147483648", 1, -2147483647 - 1},
        {"T = 2147483648", -5021, 77},
        {"T = -2147483649", -5021, 77},
        {"T = 99999999999999999999", -5021, 77},
        {"T = 12abc", -5021, 77},
        {"T = 1 2", -5021, 77},
        {"T = +", -5021, 77},
        {"T = +-1", -5021, 77},
        {"T = 0x10", -5021, 77},
        {"T = 1.5", -5021, 77},
        {"T = \"\"", 0, 77},
        {"T = \"   \"", 0, 77},
        {"T =", 0, 77},
        {"U = 1", 0, 77},
    };
    for (const Case& c : cases) {
        Store store = ReadText(std::string("[S]\n") + c.line + "\n");
        int value = 77;
        EXPECT_EQ(Ini_GetInt(store.get(), "S", "T", value), c.result) << c.line;
        EXPECT_EQ(value, c.value) << c.line;
    }
    int value = 77;
    // A missing section also gives 0.
    EXPECT_EQ(Ini_GetInt(ReadText("[S]\nT = 1\n").get(), "X", "T", value), 0);
}

// The buffer size counts a terminating NUL, so size 4 keeps three characters and sizes 1 and 0
// keep none; the result is still found. \x needs two hex digits of either case, otherwise only the
// backslash is dropped, and "\q" gives 'q'. The cut never splits a UTF-8 sequence: size 5 leaves
// four bytes, the fourth would be half of 0xC3 0xA9, so "caf" is kept.
TEST(IniStore, getStringUnescapesAndFitsTheBuffer)
{
    struct Case {
        const char* stored;
        int bufferSize;
        const char* expected;
    };
    const Case cases[] = {
        {"dat1", 4, "dat"},
        {"dat1", 5, "dat1"},
        {"dat1", 1, ""},
        {"dat1", 0, ""},
        {"a\\x41\\x4a\\x4A", 100, "aAJJ"},
        {"a\\x4", 100, "ax4"},
        {"a\\x4G", 100, "ax4G"},
        {"a\\x", 100, "ax"},
        {"a\\q\\\\b", 100, "aq\\b"},
        {"ab\\", 100, "ab"},
        {"caf\xC3\xA9", 5, "caf"}, // never half a character
    };
    for (const Case& c : cases) {
        Store store = ReadText(std::string("[S]\nT = ") + c.stored + "\n");
        int result = -1;
        EXPECT_EQ(GetString(store.get(), "S", "T", result, c.bufferSize), c.expected) << c.stored;
        EXPECT_EQ(result, kIniFound) << c.stored;
    }
}

// A file that cannot be opened, whether missing or a directory, returns kIniCannotOpenFile and
// leaves the items already in the store.
TEST(IniStore, missingFileLeavesTheStoreAsItWas)
{
    Store store = NewStore();
    Ini_PutInt(store.get(), "S", "T", 3);
    TemporaryDirectory dir;
    EXPECT_EQ(Ini_ReadFromFile(store.get(), dir.file("none.ini")), kIniCannotOpenFile);
    EXPECT_EQ(Ini_ReadFromFile(store.get(), dir.path()), kIniCannotOpenFile);
    int value = 0;
    EXPECT_EQ(Ini_GetInt(store.get(), "S", "T", value), kIniFound);
    EXPECT_EQ(value, 3);
    EXPECT_EQ(WrittenText(store.get()), "[S]\r\nT = 3\r\n\r\n");
}

// Reading into a filled store appends the file's sections after the existing ones. "[a]" becomes a
// second section matching "A", and gets only search the first one, so U is not found.
TEST(IniStore, readingAppendsSectionsToTheStore)
{
    Store store = ReadText("[A]\nT = 1\n");
    TemporaryDirectory dir;
    WriteFileBytes(dir.file("b.ini"), "[B]\nT = 2\n[a]\nU = 3\n");
    ASSERT_EQ(Ini_ReadFromFile(store.get(), dir.file("b.ini")), kIniOk);
    int value = 0;
    EXPECT_EQ(Ini_GetInt(store.get(), "B", "T", value), 1);
    EXPECT_EQ(value, 2);
    EXPECT_EQ(Ini_GetInt(store.get(), "A", "U", value), 0); // the first [A] counts
}

// With a null store, dispose does nothing and every other call returns kIniOutOfMemory. The int
// output is left as it was, while the string buffer is cleared.
TEST(IniStore, noStoreIsRefused)
{
    int value = 5;
    std::string buffer = "x";
    Ini_Dispose(nullptr);
    EXPECT_EQ(Ini_PutInt(nullptr, "S", "T", 1), kIniOutOfMemory);
    EXPECT_EQ(Ini_PutString(nullptr, "S", "T", "x"), kIniOutOfMemory);
    EXPECT_EQ(Ini_WriteToFile(nullptr, "/tmp/never-written.ini"), kIniOutOfMemory);
    EXPECT_EQ(Ini_ReadFromFile(nullptr, "/tmp/never-read.ini"), kIniOutOfMemory);
    EXPECT_EQ(Ini_GetInt(nullptr, "S", "T", value), kIniOutOfMemory);
    EXPECT_EQ(Ini_GetStringIntoBuffer(nullptr, "S", "T", buffer, 10), kIniOutOfMemory);
    EXPECT_EQ(value, 5);
    EXPECT_EQ(buffer, "");
}

} // namespace
