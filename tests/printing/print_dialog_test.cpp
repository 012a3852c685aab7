// The program's own print dialog, cancelled by the operator.
#include "printing/print_reports.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>

TEST(PrintDialog, cancellingItLeavesThePrinterNameAlone)
{
    int closed = 0;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&closed] {
        if (QWidget* dialog = QApplication::activeModalWidget()) {
            dialog->close();
            ++closed;
        }
    });
    // ChoosePrinter shows a modal dialog; this timer fires from inside that dialog's event loop
    // and closes whichever modal widget is active, counting each close, so the test sees exactly
    // one dialog shown.
    closer.start(20);
    std::string printerName = "kept";
    ChoosePrinter(printerName);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(printerName, "kept");
}
