// Waiting for a recording viewer, which reads its files on a thread of its own.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QVariant>
#include <QWidget>

// Processes events until `viewer` has read its files; false after 20 s.
inline bool WaitUntilRead(QWidget* viewer)
{
    QElapsedTimer waited;
    waited.start();
    while (!viewer->property("loaded").toBool() && waited.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return viewer->property("loaded").toBool();
}
