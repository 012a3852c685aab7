#include "core/password/password_file.h"

#include "core/platform/replaced_files.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>

#include <algorithm>

namespace {

constexpr int kFirstPrintable = 32;
constexpr int kLastPrintable = 126;
constexpr std::string_view kLineEnd = "\r\n";

// With the password key, position 2 gives 5 * 2 + 17 = 27, so 'a' (97) scrambles to 124.
constexpr unsigned char Offset(ScrambleKey key, std::size_t position)
{
    return static_cast<unsigned char>((key.step * position + key.base) & 0xFFu);
}

// These are the codes no scrambled byte may take: an LF would end the line for ReadLimitedLine,
// and a CR just before it would be dropped.
constexpr bool IsLineBreaking(unsigned char code)
{
    return code == 0 || code == '\n' || code == '\r';
}

// Every printable character at every position of a password keeps clear of
// the codes that would cut a line short.
constexpr bool KeyKeepsPrintablePasswordsWhole(ScrambleKey key)
{
    for (std::size_t position = 0; position < kPasswordMaxLength; ++position) {
        for (int code = kFirstPrintable; code <= kLastPrintable; ++code) {
            const auto scrambled =
                static_cast<unsigned char>((code + Offset(key, position)) & 0xFF);
            if (IsLineBreaking(scrambled))
                return false;
        }
    }
    return true;
}

constexpr bool KeyKeepsWordWhole(ScrambleKey key, std::string_view word)
{
    for (std::size_t position = 0; position < word.size(); ++position) {
        const auto code = static_cast<unsigned char>(word[position]);
        if (IsLineBreaking(static_cast<unsigned char>((code + Offset(key, position)) & 0xFF)))
            return false;
    }
    return true;
}

// The build fails if a key change could turn a password, or either state word, into a
// line-breaking byte.
static_assert(KeyKeepsPrintablePasswordsWhole(kPasswordScrambleKey));
static_assert(KeyKeepsWordWhole(kStateWordScrambleKey, kProtectionOnWord));
static_assert(KeyKeepsWordWhole(kStateWordScrambleKey, kProtectionOffWord));

bool HoldsLineBreakingCode(std::string_view line)
{
    return std::any_of(line.begin(), line.end(),
                       [](char c) { return IsLineBreaking(static_cast<unsigned char>(c)); });
}

void AppendFillerLine(QRandomGenerator& random, std::string& text)
{
    // bounded excludes its upper limit, so a line is 0 to 18 bytes long and each byte is a code
    // from 33 to 125, never CR, LF or NUL.
    const int length = random.bounded(kFillerMaxLength + 1);
    for (int i = 0; i < length; ++i)
        text.push_back(static_cast<char>(random.bounded(kFillerFirstCode, kFillerLastCode + 1)));
    text.append(kLineEnd);
}

// Reads one line, keeping at most limit bytes of it and dropping the rest of
// the line. False when the device had nothing left.
bool ReadLimitedLine(QIODevice& device, std::size_t limit, std::string& line)
{
    line.clear();
    char c = 0;
    bool any = false;
    std::size_t length = 0; // bytes of the line before its LF
    while (device.getChar(&c)) {
        any = true;
        if (c == '\n')
            break;
        ++length;
        if (line.size() <= limit) // one more than kept, so that a closing CR can be told apart
            line.push_back(c);
    }
    // With limit 3, "OFF\r" is kept whole and its CR is dropped; "OFFX\r" keeps "OFFX", and since
    // its length of 5 differs from 4, no CR is taken and the resize leaves "OFF".
    if (length == line.size() && !line.empty() && line.back() == '\r')
        line.pop_back(); // the CR of a CR LF line end
    if (line.size() > limit)
        line.resize(limit);
    return any;
}

} // namespace

std::string ScrambleText(std::string_view text, ScrambleKey key)
{
    std::string out(text);
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<char>((static_cast<unsigned char>(out[i]) + Offset(key, i)) & 0xFF);
    return out;
}

std::string UnscrambleText(std::string_view text, ScrambleKey key)
{
    std::string out(text);
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<char>((static_cast<unsigned char>(out[i]) - Offset(key, i)) & 0xFF);
    return out;
}

bool IsPasswordCharacter(char c)
{
    const auto code = static_cast<unsigned char>(c);
    return code >= kFirstPrintable && code <= kLastPrintable;
}

bool IsStorablePassword(std::string_view password)
{
    return password.size() <= kPasswordMaxLength &&
           std::all_of(password.begin(), password.end(), IsPasswordCharacter);
}

bool FormatPasswordFile(const PasswordFileContent& content, QRandomGenerator& random,
                        std::string& text)
{
    text.clear();
    // The three-byte limit matches what ParsePasswordFile reads back, so a longer state word could
    // not round-trip.
    if (!IsStorablePassword(content.password) || content.stateWord.size() > kStateWordMaxLength)
        return false;
    const std::string password = ScrambleText(content.password, kPasswordScrambleKey);
    const std::string stateWord = ScrambleText(content.stateWord, kStateWordScrambleKey);
    // A state word may be any text up to three bytes, not only the two words checked at compile
    // time, so both lines are checked here as well.
    if (HoldsLineBreakingCode(password) || HoldsLineBreakingCode(stateWord))
        return false;
    std::string out;
    out.reserve(kPasswordFileLineCount * (kFillerMaxLength + kLineEnd.size()));
    for (int line = 1; line <= kPasswordFileLineCount; ++line) {
        if (line == kPasswordLine || line == kPasswordCopyLine)
            out.append(password).append(kLineEnd);
        else if (line == kStateWordLine)
            out.append(stateWord).append(kLineEnd);
        else
            AppendFillerLine(random, out);
    }
    text = std::move(out);
    return true;
}

PasswordFileContent ParsePasswordFile(QIODevice& device)
{
    PasswordFileContent content;
    std::string line;
    for (int number = 1; number <= kStateWordLine; ++number) {
        const std::size_t limit = number == kPasswordLine    ? kPasswordMaxLength
                                  : number == kStateWordLine ? kStateWordMaxLength
                                                             : 0;
        if (!ReadLimitedLine(device, limit, line))
            break;
        if (number == kPasswordLine)
            content.password = UnscrambleText(line, kPasswordScrambleKey);
        else if (number == kStateWordLine)
            content.stateWord = UnscrambleText(line, kStateWordScrambleKey);
    }
    return content;
}

int PasswordFileExists(const std::string& path)
{
    const QFileInfo info(QString::fromStdString(path));
    // A dangling symbolic link counts as existing even though exists() is false for it; an empty
    // path always gives 0.
    return !path.empty() && (info.exists() || info.isSymLink()) ? 1 : 0;
}

PasswordFileContent ReadPasswordFile(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return ParsePasswordFile(file);
}

int WritePasswordFile(const std::string& path, const PasswordFileContent& content)
{
    std::string text;
    if (!FormatPasswordFile(content, *QRandomGenerator::global(), text))
        return kPasswordFileRefused;
    // QSaveFile writes a temporary file in the same directory, forces it to the
    // disk and renames it over the old file only when every byte was written.
    QSaveFile file(QString::fromStdString(path));
    // Without the direct-write fallback, a directory where no temporary file can be made fails the
    // open rather than letting the old file be written in place.
    file.setDirectWriteFallback(false);
    // The file must be open because CopyModeAndOwner works on its handle; setPermissions then
    // overwrites the copied mode, so only the owner is kept from the old file.
    if (!file.open(QIODevice::WriteOnly))
        return kPasswordFileWriteFailed;
    // Readable and writable by its owner alone; a replaced file keeps its owner.
    if (CopyModeAndOwner(file.fileName(), file) ||
        !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        // Reached when copying fails, which includes a path holding something other than a regular
        // file, or when the mode cannot be set; cancelWriting drops the temporary file.
        file.cancelWriting();
        return kPasswordFileWriteFailed;
    }
    const auto size = static_cast<qint64>(text.size());
    if (file.write(text.data(), size) != size || !file.flush()) {
        file.cancelWriting();
        return kPasswordFileWriteFailed;
    }
    return file.commit() ? kPasswordFileWritten : kPasswordFileWriteFailed;
}
