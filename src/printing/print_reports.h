// The Print menu: the configuration report (the text of one configuration
// file) and the monitoring report (what the last recording run used).
#pragma once

#include <string>

void PrintConfigurationReport();
void PrintMonitoringReport();

// Shows the print dialog; the chosen printer's name goes to printerName, which
// stays untouched when the dialog is cancelled. Callers empty it first.
void ChoosePrinter(std::string& printerName);
