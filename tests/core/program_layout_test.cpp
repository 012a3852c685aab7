// Where the program finds its resource files and keeps its own files: the
// build tree, the installed form with the XDG settings directory, and the
// administrator's defaults read where the settings directory lacks a file.
#include "core/runtime/program_layout.h"
#include "core/runtime/runtime.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {
// The file whose presence marks a folder as the resource directory.
constexpr const char* kMarker = "QuarvelV50.uir";

// The ASSERTs end only this helper, not the calling test; a failure is still recorded, and later
// checks then fail on the missing file.
void Touch(const QString& path, const QByteArray& content = "x")
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// Cleaning both sides keeps comparisons free of doubled or trailing separators.
std::string S(const QString& path)
{
    return QDir::cleanPath(path).toStdString();
}

class ProgramLayoutTest : public ::testing::Test {
protected:
    // Layout and program directory are program-wide state, so they are reset to keep tests
    // independent.
    void TearDown() override
    {
        ResetProgramLayout();
        SetProgramDirectory("");
    }
    QString path(const QString& relative) const { return root_.filePath(relative); }
    QTemporaryDir root_;
};
} // namespace

TEST_F(ProgramLayoutTest, resourcesBesideTheExecutableMeanTheBuildTreeForm)
{
    // Beside wins even where an installed share folder also exists.
    Touch(path("bin/" + QString::fromLatin1(kMarker)));
    Touch(path("share/quarvel/" + QString::fromLatin1(kMarker)));
    Touch(path("etc/StartupFile.cfg"));
    const ProgramLayout layout =
        FindProgramLayout(S(path("bin")), kMarker, S(path("xdg")), S(path("home")), S(path("etc")));
    EXPECT_FALSE(layout.installed);
    EXPECT_EQ(layout.resourceDirectory, S(path("bin")));
    EXPECT_EQ(layout.programDirectory, S(path("bin")));
    // Even though etc holds StartupFile.cfg, the build-tree form has no defaults.
    EXPECT_EQ(layout.defaultsDirectory, "");
}

TEST_F(ProgramLayoutTest, noResourcesAnywhereKeepsTheExecutableFolder)
{
    ASSERT_TRUE(QDir().mkpath(path("bin")));
    const ProgramLayout layout =
        FindProgramLayout(S(path("bin")), kMarker, "", S(path("home")), S(path("etc")));
    EXPECT_FALSE(layout.installed);
    EXPECT_EQ(layout.resourceDirectory, S(path("bin")));
}

TEST_F(ProgramLayoutTest, installedFormUsesTheXdgSettingsDirectory)
{
    // The marker in ../share/quarvel relative to usr/bin selects the installed form.
    Touch(path("usr/share/quarvel/" + QString::fromLatin1(kMarker)));
    ASSERT_TRUE(QDir().mkpath(path("usr/bin")));
    ASSERT_TRUE(QDir().mkpath(path("etc/quarvel")));
    struct Case {
        const char* what;
        QString configHome;
        QString expected;
    };
    const Case cases[] = {
        {"XDG_CONFIG_HOME set", path("xdg"), path("xdg/quarvel")},
        {"XDG_CONFIG_HOME empty", QString(), path("home/.config/quarvel")},
        {"XDG_CONFIG_HOME relative (ignored)", QStringLiteral("rel/conf"),
         path("home/.config/quarvel")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ProgramLayout layout =
            FindProgramLayout(S(path("usr/bin")), kMarker, c.configHome.toStdString(),
                              S(path("home")), S(path("etc/quarvel")));
        EXPECT_TRUE(layout.installed);
        EXPECT_EQ(layout.resourceDirectory, S(path("usr/share/quarvel")));
        EXPECT_EQ(layout.programDirectory, S(c.expected));
        EXPECT_EQ(layout.defaultsDirectory, S(path("etc/quarvel")));
    }
    // Without an administrator's folder there are no defaults.
    const ProgramLayout bare =
        FindProgramLayout(S(path("usr/bin")), kMarker, "", S(path("home")), S(path("no/such/etc")));
    EXPECT_EQ(bare.defaultsDirectory, "");
}

TEST_F(ProgramLayoutTest, applyingTheInstalledFormCreatesTheSettingsDirectory)
{
    ProgramLayout layout;
    layout.installed = true;
    layout.resourceDirectory = S(path("share"));
    layout.programDirectory = S(path("home/.config/quarvel"));
    ASSERT_TRUE(ApplyProgramLayout(layout));
    EXPECT_TRUE(QFileInfo(path("home/.config/quarvel")).isDir());
    EXPECT_EQ(ProgramDirectory(), layout.programDirectory);
    EXPECT_EQ(ResourceDirectory(), layout.resourceDirectory);

    // A settings directory that cannot be made is reported.
    Touch(path("file"));
    layout.programDirectory = S(path("file/quarvel"));
    EXPECT_FALSE(ApplyProgramLayout(layout));
}

TEST_F(ProgramLayoutTest, readsFallBackToTheAdministratorsDefaultsWritesNever)
{
    ProgramLayout layout;
    layout.installed = true;
    layout.programDirectory = S(path("user"));
    layout.defaultsDirectory = S(path("etc"));
    ASSERT_TRUE(ApplyProgramLayout(layout));
    Touch(path("etc/StartupFile.cfg"));
    Touch(path("etc/ComPorts.cfg"));
    Touch(path("user/ComPorts.cfg"));
    // A folder with the file's name does not count as a default.
    ASSERT_TRUE(QDir().mkpath(path("etc/PanelSettings.cfg"))); // a folder is no file

    EXPECT_EQ(ProgramFileReadPath("StartupFile.cfg"), S(path("etc/StartupFile.cfg")));
    // A user copy wins over the administrator's default.
    EXPECT_EQ(ProgramFileReadPath("ComPorts.cfg"), S(path("user/ComPorts.cfg")));
    // With no copy anywhere, the read path is still the user path.
    EXPECT_EQ(ProgramFileReadPath("pwprt.zip"), S(path("user/pwprt.zip")));
    EXPECT_EQ(ProgramFileReadPath("PanelSettings.cfg"), S(path("user/PanelSettings.cfg")));
    // Writes always go to the program directory, even where a default exists.
    EXPECT_EQ(ProgramFilePath("StartupFile.cfg"), S(path("user/StartupFile.cfg")));

    // The build tree form has no defaults: the program directory alone.
    ResetProgramLayout();
    SetProgramDirectory(S(path("user")));
    EXPECT_EQ(ProgramFileReadPath("StartupFile.cfg"), S(path("user/StartupFile.cfg")));
}
