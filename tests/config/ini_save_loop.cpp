// Helper process for the interrupted-save test: saves two large stores to the
// file named by its argument, one after the other, until it is killed. Prints
// "saved" once the first save is complete.
#include "core/ini/ini_store.h"

#include <cstdio>
#include <string>

namespace {

IniText BigStore(char fill)
{
    IniText store = Ini_New(0);
    for (int i = 0; i < 2000; ++i)
        Ini_PutString(store, "Section", "Item " + std::to_string(i), std::string(500, fill));
    return store;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc != 2)
        return 2;
    IniText stores[2] = {BigStore('a'), BigStore('b')};
    for (unsigned long long n = 0;; ++n) {
        if (Ini_WriteToFile(stores[n % 2], argv[1]) != kIniOk)
            return 1;
        if (n == 0) {
            std::puts("saved");
            std::fflush(stdout);
        }
    }
}
