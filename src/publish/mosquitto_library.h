// libmosquitto, loaded when the first publisher connects rather than when the
// program starts: most runs publish nothing, and the library with its TLS
// libraries costs every start several milliseconds of dynamic linking.
#pragma once

#include <mosquitto.h>

#define QUARVEL_MOSQUITTO_FUNCTIONS(X)                                                             \
    X(mosquitto_lib_init)                                                                          \
    X(mosquitto_strerror)                                                                          \
    X(mosquitto_connack_string)                                                                    \
    X(mosquitto_new)                                                                               \
    X(mosquitto_destroy)                                                                           \
    X(mosquitto_int_option)                                                                        \
    X(mosquitto_connect_callback_set)                                                              \
    X(mosquitto_disconnect_callback_set)                                                           \
    X(mosquitto_publish_callback_set)                                                              \
    X(mosquitto_log_callback_set)                                                                  \
    X(mosquitto_message_callback_set)                                                              \
    X(mosquitto_subscribe)                                                                         \
    X(mosquitto_max_inflight_messages_set)                                                         \
    X(mosquitto_username_pw_set)                                                                   \
    X(mosquitto_will_set)                                                                          \
    X(mosquitto_tls_set)                                                                           \
    X(mosquitto_connect_async)                                                                     \
    X(mosquitto_disconnect)                                                                        \
    X(mosquitto_want_write)                                                                        \
    X(mosquitto_loop)                                                                              \
    X(mosquitto_publish)

struct MosquittoLibrary {
#define QUARVEL_MOSQUITTO_POINTER(name) decltype(&::name) name = nullptr;
    QUARVEL_MOSQUITTO_FUNCTIONS(QUARVEL_MOSQUITTO_POINTER)
#undef QUARVEL_MOSQUITTO_POINTER
};

// The library's functions, loaded (and the library initialised) at the first
// call; nullptr when libmosquitto.so.1 or one of its functions is missing.
const MosquittoLibrary* Mosquitto();

// The file name looked for, for messages.
inline constexpr const char* kMosquittoLibraryName = "libmosquitto.so.1";
