// A name lookup that gets no answer, for one host name: the caller waits as it
// would for a resolver that does not reply (glibc's default: two tries of 5 s),
// then gets EAI_AGAIN. Every other name goes to the C library. Loaded with
// LD_PRELOAD into the recorder under test; no root, no network namespace.
#include <dlfcn.h>
#include <netdb.h>
#include <unistd.h>

#include <cstring>

extern "C" int getaddrinfo(const char* node, const char* service, const struct addrinfo* hints,
                           struct addrinfo** result)
{
    if (node != nullptr && std::strcmp(node, "resolver-never-answers.test") == 0) {
        sleep(10);
        return EAI_AGAIN;
    }
    using Real = int (*)(const char*, const char*, const struct addrinfo*, struct addrinfo**);
    const auto real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "getaddrinfo"));
    return real(node, service, hints, result);
}
