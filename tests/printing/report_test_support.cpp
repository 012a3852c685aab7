/*
 * Supports the report tests: it turns each report block into a short text that can be compared,
 * and counts the pages of a PDF by searching its page objects.
 */
#include "report_test_support.h"

#include <QFile>
#include <QRegularExpression>

#include <sstream>

std::vector<std::string> BlockTexts(const ReportContent& content)
{
    std::vector<std::string> texts;
    for (const ReportBlock& block : content.blocks) {
        switch (block.kind) {
        case ReportBlockKind::Line: {
            std::ostringstream line;
            // An empty font name is shown as "-" so every line keeps the same fields; pointSize
            // goes through the stream, so 10.0 prints as "10".
            line << "L " << (block.style.fontName.empty() ? "-" : block.style.fontName) << ' '
                 << block.style.pointSize << ' ' << (block.style.bold ? 'b' : '-') << ' '
                 << block.text;
            texts.push_back(line.str());
            break;
        }
        case ReportBlockKind::EmptyLine: texts.emplace_back("E"); break;
        case ReportBlockKind::PageBreak: texts.emplace_back("P"); break;
        case ReportBlockKind::Image: texts.emplace_back("I"); break;
        }
    }
    return texts;
}

int PdfPageCount(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray bytes = file.readAll();
    if (!bytes.startsWith("%PDF"))
        return -1;
    // The lookahead keeps "/Type /Pages", the node of the page tree, and longer names from being
    // counted; fromLatin1 maps each byte to one character, so binary content cannot stop the
    // search.
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?![s\\w])"));
    return static_cast<int>(QString::fromLatin1(bytes).count(page));
}
