// The password file pwprt.zip: a text file (not an archive) of 101 lines in
// which the scrambled password and the scrambled protection state word stand at
// fixed lines among random filler lines.
//
//   lines 1 to 36    filler
//   line 37          the scrambled password
//   lines 38 to 79   filler
//   line 80          the scrambled protection state word ("ON" or "OFF")
//   line 81          the scrambled password again (never read)
//   lines 82 to 101  filler
//
// A filler line has a random length of 0 to 18 characters, each a random code
// from 33 to 125. Lines are written with CR LF; the reader takes LF and CR LF.
//
// Scrambling replaces the byte at position i (from 0) by its code plus
// offset = step * i + base, modulo 256; unscrambling subtracts the same offset.
// The scrambling hides the password from a casual look only: anyone who can
// read the file and knows these constants gets the password back.
//
// Constants (chosen so that no scrambled byte is ever CR, LF or NUL):
//   password line: step 5, base 17 -> offsets 17 ... 112 over the 20 positions;
//     a printable character (32 ... 126) becomes a code from 49 to 238.
//   state line:    step 9, base 23 -> offsets 23, 32, 41 for "ON" / "OFF".
// Passwords hold only printable ASCII characters (32 ... 126); the writer
// refuses anything else, so a scrambled line always reads back whole.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

class QIODevice;
class QRandomGenerator;

inline constexpr const char* kPasswordFileName = "pwprt.zip";
inline constexpr std::size_t kPasswordMaxLength = 20;
inline constexpr std::size_t kStateWordMaxLength = 3;
inline constexpr int kPasswordFileLineCount = 101;
inline constexpr int kPasswordLine = 37;
inline constexpr int kStateWordLine = 80;
inline constexpr int kPasswordCopyLine = 81;
inline constexpr int kFillerMaxLength = 18;
inline constexpr int kFillerFirstCode = 33;
inline constexpr int kFillerLastCode = 125;

inline constexpr const char* kProtectionOnWord = "ON";
inline constexpr const char* kProtectionOffWord = "OFF";

struct ScrambleKey {
    unsigned step;
    unsigned base;
};
inline constexpr ScrambleKey kPasswordScrambleKey{5, 17};
inline constexpr ScrambleKey kStateWordScrambleKey{9, 23};

std::string ScrambleText(std::string_view text, ScrambleKey key);
std::string UnscrambleText(std::string_view text, ScrambleKey key);

// Printable ASCII, blank included: the only characters a password may hold.
bool IsPasswordCharacter(char c);
// At most 20 characters, every one a password character.
bool IsStorablePassword(std::string_view password);

// What the file holds, unscrambled.
struct PasswordFileContent {
    std::string password;  // up to 20 characters
    std::string stateWord; // "ON" or "OFF" when written; read as found, up to 3 characters
};

// The whole file, 101 lines with CR LF, filler drawn from the generator line
// by line. False (and nothing in text) when the password is not storable or a
// scrambled line would hold CR, LF or NUL.
bool FormatPasswordFile(const PasswordFileContent& content, QRandomGenerator& random,
                        std::string& text);

// Reads lines 37 and 80 from the device, each cut to its limit (the rest of the
// line is dropped), and unscrambles them. A device that ends before a line
// gives the empty text for it.
PasswordFileContent ParsePasswordFile(QIODevice& device);

// 1 when a file (or anything else) exists at the path, 0 when nothing does.
int PasswordFileExists(const std::string& path);
// Reads the file at the path. A file that cannot be opened reads as an empty one.
PasswordFileContent ReadPasswordFile(const std::string& path);

inline constexpr int kPasswordFileWritten = 1;
inline constexpr int kPasswordFileRefused = -1;     // the content cannot be stored
inline constexpr int kPasswordFileWriteFailed = -2; // the new file could not be made whole
// Writes the content with fresh filler to a temporary file beside the path,
// which replaces the old file in one rename once it is complete. The file is
// readable and writable by its owner only (mode 0600); a replaced file keeps
// its owner. On failure the old file stays as it was and no temporary file is
// left.
int WritePasswordFile(const std::string& path, const PasswordFileContent& content);
