// Lays a report out on the pages of a paint device and paints them: the one
// routine behind every printed report. Lines wrap at the width of the paint
// rectangle; a visual line or a picture that does not fit in what is left of
// a page moves on to the next page whole, and a page break block starts a new
// page. The bottom of every page holds the footer band.
#pragma once

#include "printing/report_model.h"

#include <QDateTime>
#include <QString>
#include <QTextLayout>

#include <memory>
#include <vector>

class QPagedPaintDevice;
class QPainter;

class ReportLayout {
public:
    ReportLayout(const ReportContent& content, QPagedPaintDevice& device);

    int pageCount() const { return pageCount_; }
    // The page (0 = first) on which a block starts; -1 for page breaks.
    int pageOfBlock(std::size_t blockIndex) const;
    // Printed lines of a text line block (more than one when it wraps).
    int lineCountOfBlock(std::size_t blockIndex) const;
    // Paints one page: its lines and pictures, then the footer.
    void paintPage(QPainter& painter, int page, const QDateTime& printedAt) const;

private:
    struct Piece {
        std::size_t block;
        int line; // visual line of the block's text layout; -1 = picture or empty line
        int page;
        QRectF rect; // on its page, in device pixels
    };
    // Room for a piece of this height: the next page when it does not fit.
    void makeRoom(double height);

    const ReportContent& content_;
    std::vector<std::unique_ptr<QTextLayout>> layouts_; // per block, text lines only
    std::vector<Piece> pieces_;
    std::vector<int> firstPage_; // per block
    double width_ = 0;
    double bodyHeight_ = 0;
    double footerHeight_ = 0;
    double y_ = 0; // next free place on the current page
    int page_ = 0;
    int pageCount_ = 1;
};

// A footer text with its tokens replaced for one page.
QString ExpandFooterText(const std::string& text, int page, int pageCount,
                         const QDateTime& printedAt);

// Paints every page of the report on the device; true when the device took
// all of it.
bool PaintReport(const ReportContent& content, QPagedPaintDevice& device,
                 const QDateTime& printedAt);
