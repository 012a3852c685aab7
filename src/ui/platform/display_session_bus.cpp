/*
 * Finds the address of the D-Bus session bus that dbus-launch recorded on the X display and puts
 * it in the environment. AdoptDisplaySessionBus gathers the user name and machine id and passes
 * them with the application's connection to DisplaySessionBusAddress. That function interns two
 * atoms, asks which window owns the selection atom, and reads the address property from that
 * window. Every X reply goes through Answer, so replies and errors are freed here.
 */
#include "ui/platform/display_session_bus.h"

#include <QFile>
#include <QGuiApplication>

#include <xcb/xcb.h>

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

namespace uip {
namespace {

// xcb allocates replies and errors with malloc, so std::free releases them.
struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};
template <typename T> using Reply = std::unique_ptr<T, FreeReply>;

// A request's error is taken with its reply, so that it never reaches the
// application's event queue (where Qt would print it).
template <typename T, typename Cookie, typename Wait>
Reply<T> Answer(xcb_connection_t* connection, Cookie cookie, Wait wait)
{
    xcb_generic_error_t* error = nullptr;
    Reply<T> reply(wait(connection, cookie, &error));
    std::free(error);
    return reply;
}

// D-Bus addresses are printable ASCII without spaces: "unix:path=/tmp/dbus-x,guid=...".
bool IsBusAddress(const QByteArray& text)
{
    // The colon must have a transport name before it: ":path=..." is refused because indexOf
    // returns 0.
    return !text.isEmpty() && text.indexOf(':') > 0 &&
           std::all_of(text.begin(), text.end(), [](char c) { return c > ' ' && c < 0x7f; });
}

bool IsMachineId(const QByteArray& text)
{
    // Only lowercase hex digits count, so an uppercase id is refused.
    return text.size() == 32 && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

QByteArray UserName()
{
    passwd entry{};
    passwd* found = nullptr;
    // If the strings of the entry do not fit this buffer, getpwuid_r fails and the name is empty,
    // so DisplaySessionBusAddress gives nothing.
    std::vector<char> buffer(16384);
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr)
        return {};
    return QByteArray(found->pw_name);
}

} // namespace

QByteArray LocalMachineId()
{
    // D-Bus's own file first, then the system's, as D-Bus reads them.
    for (const char* path : {"/var/lib/dbus/machine-id", "/etc/machine-id"}) {
        QFile file(QString::fromLatin1(path));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        // trimmed drops the trailing newline: a 33-byte file of 32 digits and "\n" gives a valid
        // id.
        const QByteArray id = file.read(64).trimmed();
        if (IsMachineId(id))
            return id;
    }
    return {};
}

std::optional<QByteArray> DisplaySessionBusAddress(xcb_connection_t* connection,
                                                   const QByteArray& user,
                                                   const QByteArray& machineId)
{
    if (connection == nullptr || xcb_connection_has_error(connection) != 0 || user.isEmpty() ||
        !IsMachineId(machineId))
        return std::nullopt;
    // Both names are asked at once, and only if some client made them: a
    // display without them has no bus.
    const QByteArray selectionName = "_DBUS_SESSION_BUS_SELECTION_" + user + '_' + machineId;
    const QByteArray addressName = "_DBUS_SESSION_BUS_ADDRESS";
    // The second argument (only_if_exists) is 1, so a name no client made comes back as
    // XCB_ATOM_NONE instead of being created.
    const auto selectionCookie = xcb_intern_atom(
        connection, 1, static_cast<uint16_t>(selectionName.size()), selectionName.constData());
    const auto addressCookie = xcb_intern_atom(
        connection, 1, static_cast<uint16_t>(addressName.size()), addressName.constData());
    const auto selection =
        Answer<xcb_intern_atom_reply_t>(connection, selectionCookie, xcb_intern_atom_reply);
    const auto address =
        Answer<xcb_intern_atom_reply_t>(connection, addressCookie, xcb_intern_atom_reply);
    // A failed request gives a null reply, because Answer keeps only the reply.
    if (!selection || !address || selection->atom == XCB_ATOM_NONE ||
        address->atom == XCB_ATOM_NONE)
        return std::nullopt;

    const auto owner = Answer<xcb_get_selection_owner_reply_t>(
        connection, xcb_get_selection_owner(connection, selection->atom),
        xcb_get_selection_owner_reply);
    if (!owner || owner->owner == XCB_WINDOW_NONE)
        return std::nullopt;
    // At most 1024 bytes (256 four-byte units), as dbus-launch reads it.
    const auto property = Answer<xcb_get_property_reply_t>(
        connection,
        xcb_get_property(connection, 0, owner->owner, address->atom, XCB_ATOM_STRING, 0, 256),
        xcb_get_property_reply);
    // bytes_after above 0 means the value is longer than 1024 bytes; it is refused rather than
    // cut. Format 8 means the value is counted in bytes.
    if (!property || property->type != XCB_ATOM_STRING || property->format != 8 ||
        property->bytes_after != 0)
        return std::nullopt;
    QByteArray text(static_cast<const char*>(xcb_get_property_value(property.get())),
                    xcb_get_property_value_length(property.get()));
    // At most one terminating NUL is dropped; any other NUL fails IsBusAddress.
    if (text.endsWith('\0'))
        text.chop(1);
    if (!IsBusAddress(text))
        return std::nullopt;
    return text;
}

void AdoptDisplaySessionBus()
{
    // qEnvironmentVariableIsSet is true even for an empty value, which is then kept.
    if (qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS") || qGuiApp == nullptr)
        return;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr)
        return;
    const std::optional<QByteArray> address =
        DisplaySessionBusAddress(x11->connection(), UserName(), LocalMachineId());
    if (address)
        qputenv("DBUS_SESSION_BUS_ADDRESS", *address);
}

} // namespace uip
