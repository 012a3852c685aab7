// The INI text store: one INI text held in memory as ordered sections of
// ordered items, written to a file and read back. Configuration files and the
// panel settings file are kept in this form.
//
// File form as written: "[Section]" headers, items as `tag = value` (string
// values quoted and escaped, integers bare), CR LF after every line, one empty
// line after every section, values over 80 characters split into
// "tag Line0001", "tag Line0002", ... pieces. Reading is tolerant: CR, LF,
// CR LF and NUL line ends, comments (";"), section and tag names compared
// case-insensitively without surrounding blanks, the first match wins.
//
// Every operation returns 0 (get operations: 1 when found) or a negative code
// and never throws.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

struct IniStore;
using IniText = IniStore*;

// Result codes.
inline constexpr int kIniOk = 0;
inline constexpr int kIniFound = 1;                // get operations: item present and valid
inline constexpr int kIniNotFound = 0;             // get operations: section or item missing
inline constexpr int kIniInvalidInteger = -5021;   // stored value is not an integer
inline constexpr int kIniCannotOpenFile = -5001;   // file cannot be opened for reading
inline constexpr int kIniOutOfMemory = -12;        // also: no store (Ini_New failed)
inline constexpr int kIniAccessDenied = -95;       // target cannot be written
inline constexpr int kIniDiskFull = -97;           // no room left while writing
inline constexpr int kIniWriteError = -93;         // any other write failure
inline constexpr int kIniTempNamesTaken = -5003;   // ini$$0.CVI .. ini$$999.CVI all in use
inline constexpr int kIniTempCreateFailed = -5004; // temporary file cannot be created
inline constexpr int kIniFileTooLarge = -5010;     // file beyond the reader's bound
inline constexpr int kIniNotRegularFile = -5011;   // a FIFO, device or folder, or a link to one
inline constexpr int kIniLinkOutOfFolder = -5012;  // a program file linked to another folder

// The reader's bound where its caller gives none.
inline constexpr std::size_t kIniDefaultFileLimit = 4 * 1024 * 1024;

// Longest stored value written on one line; longer ones become multi-line items.
inline constexpr std::size_t kIniMaxValueLineLength = 80;

// A new empty store, or nullptr when memory runs out. Sorting is not
// supported: sections and items keep their order whatever the flag says.
IniText Ini_New(int automaticSorting);
// Frees the store; nullptr is ignored.
void Ini_Dispose(IniText store);

// Puts the text, escaped, as a quoted item (replacing items of the same tag in
// place). A null text counts as the empty text.
int Ini_PutString(IniText store, std::string_view section, std::string_view tag,
                  std::string_view text);
int Ini_PutString(IniText store, std::string_view section, std::string_view tag, const char* text);
// Puts the value as decimal text, unquoted.
int Ini_PutInt(IniText store, std::string_view section, std::string_view tag, int value);
// Puts the text unquoted as it is (a number in any form); a text with a line
// break or a control character is refused (kIniWriteError).
int Ini_PutBare(IniText store, std::string_view section, std::string_view tag,
                std::string_view text);

// Writes the whole store to the file at the path through a temporary file
// "ini$$N.CVI" in the same directory, which then replaces the target in one
// rename; the new file keeps the mode and owner of the file it replaces (a
// new file is writable by its owner only). Only a regular file, or a link to
// one, is replaced (else kIniAccessDenied); a link is replaced by the file. On
// failure the target is left as it was and no temporary file stays.
// Temporary files that killed saves left behind (ours, not open for a save,
// unchanged for five minutes) are removed first; when the thousand names are
// still all taken the save fails with kIniTempNamesTaken.
int Ini_WriteToFile(IniText store, const std::string& path);
// Reads the file at the path and appends its sections to the store. Only a
// regular file (or a link to one) is read, never waiting on a FIFO or device
// in its place (kIniCannotOpenFile), and one of at most kIniDefaultFileLimit
// bytes.
int Ini_ReadFromFile(IniText store, const std::string& path);
// The same for a file of at most maxBytes bytes; a larger one is not read
// (kIniFileTooLarge) and leaves the store as it was.
int Ini_ReadFromFile(IniText store, const std::string& path, std::size_t maxBytes);
// The same for one of the program's own files, telling why a file is not read
// (kIniNotRegularFile, kIniLinkOutOfFolder, kIniFileTooLarge): a link in its
// place must lead to a file in the same folder. openToOthers, when
// given, tells whether group or others have rights to the file.
int Ini_ReadProgramFile(IniText store, const std::string& path,
                        std::size_t maxBytes = kIniDefaultFileLimit, bool* openToOthers = nullptr);
// Why a read of the file at path ended with status, for the operator: empty
// for kIniOk and for a missing file.
std::string IniReadProblem(const std::string& path, int status,
                           std::size_t maxBytes = kIniDefaultFileLimit);

// 1 and the value when the item holds a valid 32-bit integer; 0 when the
// section or item is missing or its value empty or blank; -5021 when it is not
// an integer. The value is changed only on 1.
int Ini_GetInt(IniText store, std::string_view section, std::string_view tag, int& value);
// The names of the store's sections and the tags of the items of its first
// section of the given name, in their order; empty for a missing section.
std::vector<std::string> Ini_SectionNames(IniText store);
std::vector<std::string> Ini_ItemTags(IniText store, std::string_view section);
// 1 with the item's value as the file holds it (not unescaped) and whether it
// was quoted; 0 when the section or item is missing.
int Ini_GetStoredValue(IniText store, std::string_view section, std::string_view tag,
                       std::string& value, bool& quoted);
// Sets the buffer to the empty text, then, when the item exists, to its
// unescaped value cut to bufferSize - 1 bytes (never splitting a UTF-8
// character) and returns 1; 0 when the section or item is missing.
int Ini_GetStringIntoBuffer(IniText store, std::string_view section, std::string_view tag,
                            std::string& buffer, int bufferSize);
