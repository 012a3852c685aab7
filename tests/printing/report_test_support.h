// Helpers shared by the report tests: a compact text form of report blocks
// and the page count of a PDF file.
#pragma once

#include "printing/report_model.h"

#include <string>
#include <vector>

// One text per block: "L <font> <size> <b|-> <text>" for a line, "E" for an
// empty line, "P" for a page break, "I" for a picture.
std::vector<std::string> BlockTexts(const ReportContent& content);

// Pages of a PDF file written by Qt, counted by its page objects; -1 when the
// file is not a PDF.
int PdfPageCount(const std::string& path);
