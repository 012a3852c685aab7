/*
 * Builds output file paths, either from a path chosen in a dialog or from the output directory and
 * the parameters marked for the file name, and builds the text that lists the files about to be
 * replaced.
 */
#include "core/output/output_names.h"

#include <QDir>

namespace {

char NativeSeparator()
{
    return QDir::separator().toLatin1();
}

} // namespace

std::string ManualFileNameBase(const std::string& chosenPath)
{
    // Both '/' and the native separator end the directory part, so "/data/run.v2/test.csv.bak"
    // keeps "/data/run.v2/test"; a path with no full stop in its name is kept whole.
    const std::string separators{'/', NativeSeparator()};
    const std::size_t nameStart = [&] {
        const std::size_t lastSeparator = chosenPath.find_last_of(separators);
        return lastSeparator == std::string::npos ? 0 : lastSeparator + 1;
    }();
    const std::size_t fullStop = chosenPath.find('.', nameStart);
    return fullStop == std::string::npos ? chosenPath : chosenPath.substr(0, fullStop);
}

std::string AutomaticFileNameBase(const std::string& directory,
                                  const std::array<int, 11>& parameterInFile,
                                  const std::array<std::string, 11>& parameterValues)
{
    std::string base = directory;
    // An empty directory yields the separator alone; where that separator is '/', "/out" with
    // parameters 2 and 5 set to "L7" and "B" gives "/out/L7_B_".
    if (base.empty() || base.back() != NativeSeparator())
        base += NativeSeparator();
    for (std::size_t n = 1; n < parameterInFile.size(); ++n) {
        if (parameterInFile[n] == 1 && !parameterValues[n].empty())
            base += parameterValues[n] + "_";
    }
    return base;
}

std::string OutputFilePath(const std::string& base, const std::string& sensorName,
                           const std::string& extension)
{
    std::string path = base;
    // The base "/out/L7_B_" with sensor "S1" and extension "txt" gives "/out/L7_B_S1.txt", with no
    // doubled underscore.
    if (path.empty() || path.back() != '_')
        path += '_';
    return path + sensorName + "." + extension;
}

std::string ReplaceQuestionText(const std::vector<std::string>& existingPaths)
{
    std::string text = "Attention! The following file(s) already exist(s):\r\n";
    for (const std::string& path : existingPaths)
        text += path + "\r\n";
    return text + "\r\n" + "Do you want to delete the existing file(s) and run the data recording?";
}
