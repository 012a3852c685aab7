// The password file: scrambling, the fixed lines among the filler, reading
// damaged files, and saving without ever losing the old file.
#include "core/password/password_file.h"

#include "support/test_files.h"

#include <QBuffer>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

namespace {

// The generator is seeded, so equal seeds give the same filler and different seeds give different
// filler; a refused content fails the expectation.
std::string Format(const PasswordFileContent& content, quint32 seed)
{
    QRandomGenerator random(seed);
    std::string text;
    EXPECT_TRUE(FormatPasswordFile(content, random, text));
    return text;
}

// Reads the bytes through a read-only QBuffer, as a file would be read; passing the size keeps any
// embedded NUL bytes in the data.
PasswordFileContent Parse(const std::string& bytes)
{
    QByteArray data(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    return ParsePasswordFile(buffer);
}

// A file of the given lines (1-based numbers), every other line a filler line.
std::string FileWithLines(int lineCount, const std::string& lineEnd, int specialLine = 0,
                          const std::string& special = {})
{
    // Example: FileWithLines(3, "\r\n", 2, "x") gives "filler!\r\nx\r\nfiller!\r\n"; the filler is
    // raw text, not scrambled, and specialLine 0 puts the special text nowhere.
    std::string text;
    for (int line = 1; line <= lineCount; ++line)
        text += (line == specialLine ? special : std::string("filler!")) + lineEnd;
    return text;
}

// A scrambled byte with one of these values would end or split a line of the file.
bool BreaksALine(unsigned char code)
{
    return code == 0 || code == '\r' || code == '\n';
}

} // namespace

TEST(PasswordScrambling, printableCharactersNeverBecomeLineEndsOrNulAtAnyPosition)
{
    // Every printable character at every one of the 20 positions: this covers
    // every printable password of length 1 to 20, position by position.
    for (std::size_t position = 0; position < kPasswordMaxLength; ++position) {
        // Printable ASCII runs from 32 (blank) to 126 ('~'); the 'a' bytes only pad the string so
        // the tested character sits at the given position.
        for (int code = 32; code <= 126; ++code) {
            std::string text(position + 1, 'a');
            text[position] = static_cast<char>(code);
            const std::string scrambled = ScrambleText(text, kPasswordScrambleKey);
            ASSERT_EQ(scrambled.size(), text.size());
            EXPECT_FALSE(BreaksALine(static_cast<unsigned char>(scrambled[position])))
                << "code " << code << " at position " << position;
        }
    }
    // The state words use their own key and must not break a line either.
    for (const char* word : {kProtectionOnWord, kProtectionOffWord}) {
        for (const char c : ScrambleText(word, kStateWordScrambleKey))
            EXPECT_FALSE(BreaksALine(static_cast<unsigned char>(c))) << word;
    }
}

TEST(PasswordScrambling, offsetGrowsWithThePositionAndWrapsModulo256)
{
    struct Case {
        ScrambleKey key;
        std::string plain;
        std::string scrambled;
    };
    // The offset at position i is the key's second number plus i times its first, modulo 256. With
    // {5, 17}, 'A' moves by 17, 22 and 27. With {100, 200}, 'd' (100) becomes 300 % 256 = 44, then
    // 400 % 256 = 144. The empty string stays empty.
    const std::vector<Case> cases = {
        {{5, 17}, "AAA", {'A' + 17, 'A' + 22, 'A' + 27}},
        {{9, 23}, "OFF", {'O' + 23, 'F' + 32, 'F' + 41}},
        {{100, 200},
         "dd",
         {static_cast<char>((100 + 200) % 256), static_cast<char>((100 + 300) % 256)}},
        {{5, 17}, "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ScrambleText(c.plain, c.key), c.scrambled) << c.plain;
        EXPECT_EQ(UnscrambleText(c.scrambled, c.key), c.plain) << c.plain;
    }
    // Every byte value comes back at every position.
    std::string all;
    // Byte value n sits at position n, so each key round-trips all 256 values.
    for (int code = 0; code < 256; ++code)
        all.push_back(static_cast<char>(code));
    for (const ScrambleKey key : {kPasswordScrambleKey, kStateWordScrambleKey})
        EXPECT_EQ(UnscrambleText(ScrambleText(all, key), key), all);
}

TEST(PasswordFileFormat, holds101LinesWithThePasswordOn37And81AndTheStateOn80)
{
    const std::string text = Format({"Secret 1~", "ON"}, 7);
    ASSERT_EQ(text.substr(text.size() - 2), "\r\n");
    const std::vector<std::string> lines = CrLfLines(text);
    ASSERT_EQ(lines.size(), 101u);
    const std::string password = ScrambleText("Secret 1~", kPasswordScrambleKey);
    EXPECT_EQ(lines[36], password);
    EXPECT_EQ(lines[80], password);
    EXPECT_EQ(lines[79], ScrambleText("ON", kStateWordScrambleKey));
    EXPECT_NE(lines[36], "Secret 1~");
    // Filler lines have at most 18 characters, each from 33 ('!') to 125 ('}'), so filler never
    // holds a blank or '~'.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i == 36 || i == 79 || i == 80)
            continue;
        EXPECT_LE(lines[i].size(), 18u) << "line " << i + 1;
        for (const char c : lines[i]) {
            EXPECT_GE(c, 33) << "line " << i + 1;
            EXPECT_LE(c, 125) << "line " << i + 1;
        }
    }
    EXPECT_EQ(Parse(text).password, "Secret 1~");
    EXPECT_EQ(Parse(text).stateWord, "ON");
}

TEST(PasswordFileFormat, twoSavesKeepTheSecretLinesAndChangeTheFiller)
{
    // Different seeds keep the three secret lines equal while more than 50 of the 101 lines
    // differ, so the filler comes from the generator.
    const std::vector<std::string> first = CrLfLines(Format({"pw", "OFF"}, 1));
    const std::vector<std::string> second = CrLfLines(Format({"pw", "OFF"}, 2));
    ASSERT_EQ(first.size(), 101u);
    ASSERT_EQ(second.size(), 101u);
    for (const std::size_t i : {36u, 79u, 80u})
        EXPECT_EQ(first[i], second[i]) << "line " << i + 1;
    int differing = 0;
    for (std::size_t i = 0; i < first.size(); ++i)
        differing += first[i] != second[i] ? 1 : 0;
    EXPECT_GT(differing, 50);

    // Filler lines of every length 0 to 18 turn up, and only those.
    std::vector<bool> lengths(19, false);
    // Over seeds 0 to 19, every filler length from 0 to 18 must occur; at() throws for a longer
    // line, which fails the test.
    for (quint32 seed = 0; seed < 20; ++seed) {
        const std::vector<std::string> lines = CrLfLines(Format({"", "OFF"}, seed));
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (i != 36 && i != 79 && i != 80)
                lengths.at(lines[i].size()) = true;
        }
    }
    EXPECT_EQ(lengths, std::vector<bool>(19, true));
}

TEST(PasswordFileFormat, refusesPasswordsThatCouldNotBeReadBack)
{
    // One generator serves every call; each refusal must leave text empty, whatever it held
    // before.
    QRandomGenerator random(1);
    std::string text = "untouched";
    // Refused are a tab, a line end, a NUL inside the string (built with its length 5), a
    // non-ASCII UTF-8 sequence, and 21 characters, one over the limit.
    for (const std::string& bad :
         {std::string("tab\there"), std::string("line\nend"), std::string("nul\0x", 5),
          std::string("caf\xC3\xA9"), std::string(21, 'a')}) {
        EXPECT_FALSE(FormatPasswordFile({bad, "ON"}, random, text)) << bad;
        EXPECT_TRUE(text.empty());
    }
    // Accepted are exactly 20 characters of the highest printable code, and a lone blank.
    EXPECT_TRUE(FormatPasswordFile({std::string(20, '~'), "OFF"}, random, text));
    EXPECT_TRUE(FormatPasswordFile({" ", "ON"}, random, text));
}

TEST(PasswordFileReading, damagedAndForeignFilesReadAsFarAsTheyGo)
{
    const std::string pw = ScrambleText("abc", kPasswordScrambleKey);
    const std::string on = ScrambleText("ON", kStateWordScrambleKey);
    const std::string off = ScrambleText("OFF", kStateWordScrambleKey);
    struct Case {
        const char* what;
        std::string bytes;
        std::string password;
        std::string stateWord;
    };
    std::string lfFile = FileWithLines(79, "\n", 37, pw) + off + "\n";
    std::string noLastEnd = FileWithLines(79, "\r\n", 37, pw) + off;
    // The password line holds 20 'p' and more, and the state line holds "OFFICE"; reading keeps
    // the first 20 and the first three characters.
    std::string longLines =
        FileWithLines(79, "\r\n", 37,
                      ScrambleText(std::string(20, 'p') + "rest of line", kPasswordScrambleKey)) +
        ScrambleText("OFFICE", kStateWordScrambleKey) + "\r\n";
    const std::vector<Case> cases = {
        {"empty file", "", "", ""},
        {"ends before line 37", FileWithLines(36, "\r\n"), "", ""},
        {"ends before line 80", FileWithLines(79, "\r\n", 37, pw), "abc", ""},
        {"LF line ends", lfFile, "abc", "OFF"},
        {"last line without a line end", noLastEnd, "abc", "OFF"},
        {"lines beyond their limits", longLines, std::string(20, 'p'), "OFF"},
        {"state word ON", FileWithLines(79, "\r\n", 37, pw) + on + "\r\n", "abc", "ON"},
        {"empty password line, filler as state word", FileWithLines(80, "\r\n", 37, ""), "",
         UnscrambleText("fil", kStateWordScrambleKey)},
    };
    for (const Case& c : cases) {
        const PasswordFileContent content = Parse(c.bytes);
        EXPECT_EQ(content.password, c.password) << c.what;
        EXPECT_EQ(content.stateWord, c.stateWord) << c.what;
    }
}

TEST(PasswordFileSaving, replacesTheOldFileAndLeavesNothingElse)
{
    // entries() lists what the directory holds, so the checks below catch any extra file a save
    // leaves behind.
    TemporaryDirectory dir;
    const std::string path = dir.file(kPasswordFileName);
    EXPECT_EQ(PasswordFileExists(path), 0);
    ASSERT_EQ(WritePasswordFile(path, {"first", "ON"}), kPasswordFileWritten);
    EXPECT_EQ(PasswordFileExists(path), 1);
    const std::string firstBytes = ReadFileBytes(path);
    ASSERT_EQ(WritePasswordFile(path, {"first", "ON"}), kPasswordFileWritten);
    const std::string secondBytes = ReadFileBytes(path);
    EXPECT_NE(firstBytes, secondBytes); // fresh filler every time
    const std::vector<std::string> a = CrLfLines(firstBytes);
    const std::vector<std::string> b = CrLfLines(secondBytes);
    ASSERT_EQ(a.size(), 101u);
    ASSERT_EQ(b.size(), 101u);
    for (const std::size_t i : {36u, 79u, 80u})
        EXPECT_EQ(a[i], b[i]);

    ASSERT_EQ(WritePasswordFile(path, {"second", "OFF"}), kPasswordFileWritten);
    const PasswordFileContent read = ReadPasswordFile(path);
    EXPECT_EQ(read.password, "second");
    EXPECT_EQ(read.stateWord, "OFF");
    EXPECT_EQ(dir.entries(), std::vector<std::string>{kPasswordFileName});

    // A control character is refused before anything is written, so the old password still reads
    // back and no other file appears.
    EXPECT_EQ(WritePasswordFile(path, {"bad\x01", "OFF"}), kPasswordFileRefused);
    EXPECT_EQ(ReadPasswordFile(path).password, "second");
    EXPECT_EQ(dir.entries(), std::vector<std::string>{kPasswordFileName});
}

TEST(PasswordFileSaving, isForItsOwnerAloneAndKeepsItsOwner)
{
    TemporaryDirectory dir;
    const std::string path = dir.file(kPasswordFileName);
    ASSERT_EQ(WritePasswordFile(path, {"first", "ON"}), kPasswordFileWritten);
    // The first save makes the file readable and writable by its owner only; the 07777 mask also
    // brings the setuid, setgid and sticky bits into the comparison.
    struct stat info = {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);

    // The mode is widened and the file is given to another user and group id; chown usually needs
    // privileges, so the owner checks run only when it succeeded.
    ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
    const bool chowned = ::chown(path.c_str(), 65534, 65534) == 0;
    // The rewrite must bring the mode back to 0600 and keep the changed owner and group.
    ASSERT_EQ(WritePasswordFile(path, {"second", "ON"}), kPasswordFileWritten);
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    if (chowned) {
        EXPECT_EQ(info.st_uid, 65534u);
        EXPECT_EQ(info.st_gid, 65534u);
    }
    EXPECT_EQ(ReadPasswordFile(path).password, "second");
}

TEST(PasswordFileSaving, unreadableFileReadsAsEmpty)
{
    TemporaryDirectory dir;
    const std::string path = dir.file(kPasswordFileName);
    // A directory in the file's place counts as existing, but reading it gives an empty password
    // and state word instead of failing.
    ASSERT_TRUE(QDir().mkdir(QString::fromStdString(path)));
    EXPECT_EQ(PasswordFileExists(path), 1);
    const PasswordFileContent content = ReadPasswordFile(path);
    EXPECT_EQ(content.password, "");
    EXPECT_EQ(content.stateWord, "");
}

TEST(PasswordFileSaving, readOnlyDirectoryKeepsTheOldFileWhole)
{
    TemporaryMount mount(TemporaryMount::Kind::SelfBind);
    SKIP_UNLESS_MOUNTED(mount);
    const std::string path = mount.dir().file(kPasswordFileName);
    ASSERT_EQ(WritePasswordFile(path, {"old", "ON"}), kPasswordFileWritten);
    const std::string old = ReadFileBytes(path);
    // The file was written while the mount was writable; afterwards the save must fail without
    // touching the old bytes or leaving another entry.
    ASSERT_TRUE(mount.makeReadOnly());
    EXPECT_EQ(WritePasswordFile(path, {"new", "OFF"}), kPasswordFileWriteFailed);
    EXPECT_EQ(ReadFileBytes(path), old);
    EXPECT_EQ(mount.dir().entries(), std::vector<std::string>{kPasswordFileName});
}

TEST(PasswordFileSaving, fullDiskKeepsTheOldFileWhole)
{
    TemporaryMount mount(TemporaryMount::Kind::Tmpfs);
    SKIP_UNLESS_MOUNTED(mount);
    const std::string path = mount.dir().file(kPasswordFileName);
    ASSERT_EQ(WritePasswordFile(path, {"old", "ON"}), kPasswordFileWritten);
    const std::string old = ReadFileBytes(path);
    // After fill() the file system has no room; besides the password file only "filling" may
    // remain, so the failed save leaves no partial file.
    mount.fill();
    EXPECT_EQ(WritePasswordFile(path, {"new", "OFF"}), kPasswordFileWriteFailed);
    EXPECT_EQ(ReadFileBytes(path), old);
    EXPECT_EQ(mount.dir().entries(), (std::vector<std::string>{"filling", kPasswordFileName}));
}
