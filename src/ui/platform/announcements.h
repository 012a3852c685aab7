// Announcements: what the operator must hear at once from a screen reader
// (a sensor failure, a lost or regained link, a file error, an alarm), said
// without moving the focus. An announcement is a notification on the
// accessibility bus: a small notification object of the main window shows
// with the text as its name (AT-SPI "object:state-changed:showing" of a
// "notification", which screen readers speak) and raises an alert event.
//
// Rate-limited: one announcement at once, then at most one per
// kAnnouncementGapMs; texts that come in between are said together after the
// gap (the first three, then how many more), so a flood of failures gives a
// few sentences rather than hundreds.
#pragma once

#include <QString>

inline constexpr int kAnnouncementGapMs = 1000;

void Announce(const QString& text);
// The last text said (joined as it was said); empty before the first.
QString LastAnnouncement();
// Forgets what waits and what was said (between test cases).
void ResetAnnouncements();
