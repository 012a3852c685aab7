// What a report holds: a list of blocks (lines with their text style, empty
// lines, page breaks, pictures) and the three footer texts of every page.
#pragma once

#include <QImage>

#include <array>
#include <string>
#include <vector>

// The font of the text that follows. An empty font name is the report's
// default font.
struct ReportTextStyle {
    std::string fontName;
    double pointSize = 10.0;
    bool bold = false;

    bool operator==(const ReportTextStyle&) const = default;
};

enum class ReportBlockKind { Line, EmptyLine, PageBreak, Image };

struct ReportBlock {
    ReportBlockKind kind = ReportBlockKind::Line;
    std::string text;      // Line: the text
    ReportTextStyle style; // Line and EmptyLine: the style in force when appended
    std::string imagePath; // Image: the file it was read from
    QImage image;          // Image: the picture as read when appended
};

enum ReportFooterPart { REPORT_FOOTER_LEFT = 0, REPORT_FOOTER_CENTRE = 1, REPORT_FOOTER_RIGHT = 2 };

struct ReportContent {
    std::array<std::string, 3> footer; // indexed by ReportFooterPart; tokens allowed
    std::vector<ReportBlock> blocks;
    ReportTextStyle style; // applies to the text appended next
};

// The report's default font, used where a style names none.
inline constexpr const char* kReportDefaultFont = "Arial";
