/*
 * Lays a report's blocks out on numbered pages and paints them with a footer band. The constructor
 * does the whole layout in one pass, measuring fonts on the target device. Each visual text line,
 * empty line or picture becomes a Piece with its page and rectangle, and text blocks keep their
 * QTextLayout so painting reuses lines already placed. paintPage draws only one page's pieces plus
 * the footer texts, and PaintReport drives it page by page, asking the device for a new page
 * between them.
 */
#include "printing/report_layout.h"

#include "printing/report.h"

#include <QFont>
#include <QFontMetricsF>
#include <QLocale>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QTextOption>

#include <algorithm>

namespace {

// Pictures are printed at their screen size (96 pixels to the inch), made
// smaller where they would be wider than the page or taller than this part of
// the page's text area, so that three sensor pictures with their lines share a page.
constexpr double kMaxImageShareOfPage = 0.24;
constexpr double kScreenDpi = 96.0;
constexpr double kFooterPointSize = 8.0;
constexpr double kTabStopInches = 0.5;

// The footer passes an empty font name, so it always gets kReportDefaultFont.
QFont FontOf(const ReportTextStyle& style)
{
    QFont font(
        QString::fromUtf8(style.fontName.empty() ? kReportDefaultFont : style.fontName.c_str()));
    font.setPointSizeF(style.pointSize);
    font.setBold(style.bold);
    return font;
}

// Embedded newlines become Unicode line separators, so the block still lays out as one QTextLayout
// but breaks into several visual lines.
QString LineText(const std::string& text)
{
    QString line = QString::fromStdString(text);
    line.remove(QLatin1Char('\r'));
    line.replace(QLatin1Char('\n'), QChar::LineSeparator);
    return line;
}

} // namespace

ReportLayout::ReportLayout(const ReportContent& content, QPagedPaintDevice& device)
    : content_(content)
{
    const double dpi = device.logicalDpiY();
    width_ = device.width();
    // The footer band is two line spacings of the 8 point default font. The body gets the rest of
    // the height, at least 1, so the picture scaling below never divides by zero or goes negative.
    footerHeight_ = QFontMetricsF(FontOf({{}, kFooterPointSize, false}), &device).lineSpacing() * 2;
    bodyHeight_ = std::max(1.0, device.height() - footerHeight_);

    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // Qt measures tab stops in screen pixels and scales them to the device itself.
    option.setTabStopDistance(kTabStopInches * kScreenDpi);

    layouts_.resize(content.blocks.size());
    firstPage_.assign(content.blocks.size(), -1);
    bool pageEmpty = true;
    for (std::size_t i = 0; i < content.blocks.size(); ++i) {
        const ReportBlock& block = content.blocks[i];
        const QFont font = FontOf(block.style);
        switch (block.kind) {
        case ReportBlockKind::PageBreak:
            // A page break ahead of every placed block adds no page, so the report never starts
            // blank. Once any block is placed, each later page break starts a new page.
            if (!pageEmpty) {
                ++page_;
                y_ = 0;
            }
            continue;
        case ReportBlockKind::EmptyLine: {
            const double height = QFontMetricsF(font, &device).lineSpacing();
            makeRoom(height);
            pieces_.push_back({i, -1, page_, QRectF(0, y_, width_, height)});
            firstPage_[i] = page_;
            y_ += height;
            break;
        }
        case ReportBlockKind::Line: {
            // The layout uses the device's metrics, and each visual line gets its final y before
            // the next is created. This lets makeRoom move a single wrapped line onto the next
            // page.
            auto layout = std::make_unique<QTextLayout>(LineText(block.text), font, &device);
            layout->setTextOption(option);
            layout->setCacheEnabled(true);
            layout->beginLayout();
            for (QTextLine line = layout->createLine(); line.isValid();
                 line = layout->createLine()) {
                line.setLeadingIncluded(true);
                line.setLineWidth(width_);
                makeRoom(line.height());
                line.setPosition(QPointF(0, y_));
                pieces_.push_back({i, line.lineNumber(), page_, line.rect()});
                if (firstPage_[i] < 0)
                    firstPage_[i] = page_;
                y_ += line.height();
            }
            layout->endLayout();
            layouts_[i] = std::move(layout);
            break;
        }
        case ReportBlockKind::Image: {
            // A picture that could not be read takes no room and leaves firstPage_ at -1.
            if (block.image.isNull())
                continue;
            const double devicePixels = dpi / kScreenDpi;
            const QSizeF natural = QSizeF(block.image.size()) * devicePixels;
            // Scaling never enlarges. Example: a 960 × 480 picture at 600 dpi is 6000 × 3000
            // device pixels. On a page 4800 wide with a 6600 body, width allows 0.8 and height
            // allows 0.24 × 6600 / 3000 = 0.528, so it prints 3168 × 1584.
            const double scale = std::min({1.0, width_ / natural.width(),
                                           kMaxImageShareOfPage * bodyHeight_ / natural.height()});
            const QSizeF size = natural * scale;
            makeRoom(size.height());
            pieces_.push_back({i, -1, page_, QRectF(QPointF(0, y_), size)});
            firstPage_[i] = page_;
            y_ += size.height();
            break;
        }
        }
        pageEmpty = false;
    }
    // An empty report still has one page, and that page gets its footer.
    pageCount_ = page_ + 1;
}

void ReportLayout::makeRoom(double height)
{
    // The y_ > 0 test puts a piece taller than the whole body at the top of the current page,
    // instead of leaving an empty page before it.
    if (y_ > 0 && y_ + height > bodyHeight_) {
        ++page_;
        y_ = 0;
    }
}

int ReportLayout::pageOfBlock(std::size_t blockIndex) const
{
    return blockIndex < firstPage_.size() ? firstPage_[blockIndex] : -1;
}

int ReportLayout::lineCountOfBlock(std::size_t blockIndex) const
{
    if (blockIndex >= layouts_.size() || !layouts_[blockIndex])
        return 0;
    return layouts_[blockIndex]->lineCount();
}

void ReportLayout::paintPage(QPainter& painter, int page, const QDateTime& printedAt) const
{
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setPen(Qt::black);
    // Lines draw at offset (0, 0) because setPosition already placed each one on its page.
    // Empty-line pieces draw nothing.
    for (const Piece& piece : pieces_) {
        if (piece.page != page)
            continue;
        const ReportBlock& block = content_.blocks[piece.block];
        if (block.kind == ReportBlockKind::Image)
            painter.drawImage(piece.rect, block.image);
        else if (piece.line >= 0)
            layouts_[piece.block]->lineAt(piece.line).draw(&painter, QPointF(0, 0));
    }

    painter.setFont(FontOf({{}, kFooterPointSize, false}));
    const QRectF band(0, bodyHeight_, width_, footerHeight_);
    const int flags[3] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
    // Part 0, 1 or 2 picks left, centre or right alignment. Tokens get the 1-based page number, so
    // the third of five pages reads Page 3 of 5.
    for (std::size_t part = 0; part < content_.footer.size(); ++part) {
        const QString text =
            ExpandFooterText(content_.footer[part], page + 1, pageCount_, printedAt);
        if (!text.isEmpty())
            painter.drawText(band, flags[part] | Qt::AlignBottom | Qt::TextSingleLine, text);
    }
    painter.restore();
}

QString ExpandFooterText(const std::string& text, int page, int pageCount,
                         const QDateTime& printedAt)
{
    QString expanded = QString::fromStdString(text);
    // A default QLocale follows the application's default locale, so the date and time use its
    // short formats.
    const QLocale locale;
    expanded.replace(QLatin1String(kReportShortDateToken),
                     locale.toString(printedAt.date(), QLocale::ShortFormat));
    expanded.replace(QLatin1String(kReportTimeToken),
                     locale.toString(printedAt.time(), QLocale::ShortFormat));
    expanded.replace(QLatin1String(kReportPageNOfMToken),
                     QStringLiteral("Page %1 of %2").arg(page).arg(pageCount));
    return expanded;
}

bool PaintReport(const ReportContent& content, QPagedPaintDevice& device,
                 const QDateTime& printedAt)
{
    const ReportLayout layout(content, device);
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    for (int page = 0; page < layout.pageCount(); ++page) {
        if (page > 0 && !device.newPage()) {
            painter.end();
            return false;
        }
        layout.paintPage(painter, page, printedAt);
    }
    return painter.end();
}
