// Work of the start that needs no window: done on a thread of its own while
// the program connects to the window system.
#pragma once

#include <string>
#include <vector>

// Reads the panel resource files of `directory` on a thread of its own, ahead
// of the first loads, which wait for it, and has fontconfig read its
// configuration there too. Needs no application object. A file that changes
// afterwards is read again by the load that finds it changed. The destructor
// waits for the thread.
class PanelFilePreload {
public:
    PanelFilePreload(const std::string& directory, const std::vector<std::string>& files);
    ~PanelFilePreload();
    // Waits until the work ahead is done (the first load waits for it too).
    // Fontconfig reads the environment: until then, nothing may change it.
    void finish() const;
    PanelFilePreload(const PanelFilePreload&) = delete;
    PanelFilePreload& operator=(const PanelFilePreload&) = delete;
};
