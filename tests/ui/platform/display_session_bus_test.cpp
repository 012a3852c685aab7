// The session bus of an X display, read where dbus-launch keeps it: on a real
// X server (Xvfb), with a bus that dbus-launch started for the display, and
// with owners whose property holds no bus address.
#include "ui/platform/display_session_bus.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>

namespace {

// An X server of the test's own, on the first free display.
class DisplaySessionBusTest : public ::testing::Test {
protected:
    // Each test gets its own X server, so selections owned in one test never reach another.
    void SetUp() override
    {
        if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty())
            GTEST_SKIP() << "Xvfb is missing: run scripts/install-deps.sh";
        // "-displayfd 1" makes Xvfb choose a free display and write its number to standard output;
        // "-nolisten tcp" keeps it to local connections.
        server_.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"),
                                               QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                                               QStringLiteral("-screen"), QStringLiteral("0"),
                                               QStringLiteral("320x240x24")});
        ASSERT_TRUE(server_.waitForStarted(5000));
        // Waits until a whole line is readable, or until a 10-second wait gets nothing; the loop
        // body is empty on purpose.
        while (!server_.canReadLine() && server_.waitForReadyRead(10000)) {
        }
        // For example, an output of "99\n" gives the display ":99".
        const QByteArray number = server_.readLine().trimmed();
        ASSERT_FALSE(number.isEmpty()) << "Xvfb named no display";
        display_ = ":" + number;
        connection_ = xcb_connect(display_.constData(), nullptr);
        ASSERT_EQ(xcb_connection_has_error(connection_), 0);
    }

    // The connection is closed before the server it talks to is stopped.
    void TearDown() override
    {
        if (connection_ != nullptr)
            xcb_disconnect(connection_);
        server_.terminate();
        server_.waitForFinished(5000);
    }

    // Interns the name, creating the atom if it does not exist yet; the reply is freed with
    // std::free, and a missing reply gives XCB_ATOM_NONE.
    xcb_atom_t atom(const QByteArray& name)
    {
        const auto cookie =
            xcb_intern_atom(connection_, 0, static_cast<uint16_t>(name.size()), name.constData());
        std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
            xcb_intern_atom_reply(connection_, cookie, nullptr), &std::free);
        return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    }

    // A window of this connection that owns `user`'s bus selection and holds
    // `value` (of `type`) as the bus address.
    void ownBusSelection(const QByteArray& user, xcb_atom_t type, const QByteArray& value)
    {
        // The root window of the first screen parents the helper window.
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
        const xcb_window_t window = xcb_generate_id(connection_);
        // A 1x1 input-only window, never mapped; it only holds the property and owns the
        // selection.
        xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        // Format 8 makes the length a count of bytes, so value.size() is the whole address.
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window,
                            atom("_DBUS_SESSION_BUS_ADDRESS"), type, 8,
                            static_cast<uint32_t>(value.size()), value.constData());
        xcb_set_selection_owner(connection_, window, atom(selectionName(user)), XCB_CURRENT_TIME);
        // Waiting on a reply makes the server handle every request sent before it, so window,
        // property and owner are in place on return; the reply itself is freed unused.
        free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
    }

    static QByteArray selectionName(const QByteArray& user)
    {
        // For example, user "someone" gives "_DBUS_SESSION_BUS_SELECTION_someone_" followed by
        // kMachineId.
        return "_DBUS_SESSION_BUS_SELECTION_" + user + '_' + kMachineId;
    }

    // Thirty-two hex digits, the shape of a machine id.
    static constexpr const char* kMachineId = "0123456789abcdef0123456789abcdef";
    QProcess server_;
    QByteArray display_;
    xcb_connection_t* connection_ = nullptr;
};

TEST_F(DisplaySessionBusTest, aDisplayWithoutABusHasNone)
{
    // No window owns the selection yet, and a null connection must also give no address.
    EXPECT_FALSE(uip::DisplaySessionBusAddress(connection_, "someone", kMachineId));
    EXPECT_FALSE(uip::DisplaySessionBusAddress(nullptr, "someone", kMachineId));
}

TEST_F(DisplaySessionBusTest, readsTheAddressOfTheSelectionOwnerOfTheUserAndMachine)
{
    // The property holds a well-formed address as an 8-bit STRING.
    ownBusSelection("someone", XCB_ATOM_STRING, "unix:path=/tmp/dbus-test,guid=0123");
    EXPECT_EQ(uip::DisplaySessionBusAddress(connection_, "someone", kMachineId),
              QByteArray("unix:path=/tmp/dbus-test,guid=0123"));
    // Another user's or machine's bus is not this one.
    EXPECT_FALSE(uip::DisplaySessionBusAddress(connection_, "other", kMachineId));
    EXPECT_FALSE(
        uip::DisplaySessionBusAddress(connection_, "someone", "fedcba9876543210fedcba9876543210"));
    // A machine id that is none is not looked up.
    EXPECT_FALSE(uip::DisplaySessionBusAddress(connection_, "someone", "../../x"));
}

TEST_F(DisplaySessionBusTest, anOwnerWhosePropertyIsNoBusAddressGivesNone)
{
    // Each case uses its own user name, so it owns a separate selection and no earlier owner can
    // answer for it.
    const struct {
        const char* user;
        xcb_atom_t type;
        QByteArray value;
    } cases[] = {
        {"empty", XCB_ATOM_STRING, ""},
        {"transportless", XCB_ATOM_STRING, "path=/tmp/dbus-test"},
        {"spaced", XCB_ATOM_STRING, "unix:path=/tmp/dbus test"},
        {"controlled", XCB_ATOM_STRING, "unix:path=/tmp/dbus-test\n"},
        {"untyped", XCB_ATOM_INTEGER, "unix:path=/tmp/dbus-test"},
        {"oversized", XCB_ATOM_STRING, "unix:path=/tmp/" + QByteArray(2000, 'x')},
    };
    // The cases fail for different reasons: empty value, no transport before the colon, a space, a
    // trailing control character, INTEGER instead of STRING, and a value over 2000 bytes.
    for (const auto& c : cases) {
        ownBusSelection(c.user, c.type, c.value);
        EXPECT_FALSE(uip::DisplaySessionBusAddress(connection_, c.user, kMachineId)) << c.user;
    }
}

// The real thing: the bus that D-Bus's own dbus-launch starts for the display.
TEST_F(DisplaySessionBusTest, findsTheBusThatDbusLaunchStartedForTheDisplay)
{
    // The real machine id is needed, since dbus-launch names the selection after it.
    const QByteArray machineId = uip::LocalMachineId();
    if (machineId.isEmpty())
        GTEST_SKIP() << "this machine has no D-Bus machine id";
    if (QStandardPaths::findExecutable(QStringLiteral("dbus-launch")).isEmpty())
        GTEST_SKIP() << "dbus-launch is missing: run scripts/install-deps.sh";
    // A temporary HOME keeps dbus-launch's notes out of the real home directory.
    QTemporaryDir home; // dbus-launch notes the bus there too
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display_));
    environment.insert(QStringLiteral("HOME"), home.path());
    // Without an inherited bus address dbus-launch starts a bus of its own for the display named
    // by DISPLAY.
    environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    QProcess launch;
    launch.setProcessEnvironment(environment);
    // "--autolaunch" makes dbus-launch publish the bus on the display under this machine id;
    // "--sh-syntax" prints the address as a shell assignment.
    launch.start(QStringLiteral("dbus-launch"),
                 {QStringLiteral("--autolaunch=") + QString::fromLatin1(machineId),
                  QStringLiteral("--sh-syntax"), QStringLiteral("--close-stderr")});
    ASSERT_TRUE(launch.waitForFinished(10000));
    const QString printed = QString::fromLocal8Bit(launch.readAllStandardOutput());
    const QRegularExpressionMatch address =
        QRegularExpression(QStringLiteral("DBUS_SESSION_BUS_ADDRESS='([^']+)'")).match(printed);
    ASSERT_TRUE(address.hasMatch()) << printed.toStdString();

    // The selection is looked up under the name of the user running the test, which is the user
    // dbus-launch ran as.
    passwd* user = getpwuid(getuid());
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(uip::DisplaySessionBusAddress(connection_, user->pw_name, machineId),
              address.captured(1).toLatin1());
    // The bus ends with the display (dbus-launch watches it).
}

} // namespace
