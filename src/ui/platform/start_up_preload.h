// Work of the start that needs no window: done on threads of their own while
// the program connects to the window system and builds its first panels.
#pragma once

#include <future>
#include <string>
#include <vector>

// Reads and splits the panel resource files of `directory` on a thread of its
// own, ahead of the first loads, which wait for it. Needs no application
// object. A file that changes afterwards is read again by the load that finds
// it changed. The destructor waits for the thread.
class PanelFilePreload {
public:
    PanelFilePreload(const std::string& directory, const std::vector<std::string>& files);
    ~PanelFilePreload();
    PanelFilePreload(const PanelFilePreload&) = delete;
    PanelFilePreload& operator=(const PanelFilePreload&) = delete;
};

// Fills the font database on a thread of its own, which the first panel built
// would otherwise fill. Made after the application object and destroyed
// before it: the destructor waits for the thread.
class FontDatabaseWarmUp {
public:
    FontDatabaseWarmUp();
    ~FontDatabaseWarmUp();
    FontDatabaseWarmUp(const FontDatabaseWarmUp&) = delete;
    FontDatabaseWarmUp& operator=(const FontDatabaseWarmUp&) = delete;

private:
    std::future<void> filling_;
};
