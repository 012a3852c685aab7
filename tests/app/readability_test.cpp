// Text that an operator must read stays readable under a dark high-contrast
// palette: every display and caption of every panel, rendered, holds text
// that stands out from its background by at least 4.5:1.
#include "app/help_menu.h"
#include "app/operator_windows.h"
#include "app/publishing_panel.h"
#include "display/stale_values.h"
#include "support/panel_set_fixture.h"
#include "ui/panel_ids.h"
#include "ui/platform/contrast.h"
#include "ui/platform/display_text.h"
#include "ui/platform/layout_scale.h"
#include "ui/platform/ui_access.h"
#include "ui/platform/ui_platform.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QMenuBar>
#include <QPalette>

#include <climits>
#include <map>
#include <string>
#include <vector>

namespace {

QPalette DarkHighContrast()
{
    QPalette p;
    for (const auto role : {QPalette::Window, QPalette::Base, QPalette::Button,
                            QPalette::AlternateBase, QPalette::ToolTipBase})
        p.setColor(role, Qt::black);
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText,
                            QPalette::ToolTipText, QPalette::BrightText})
        p.setColor(role, Qt::white);
    p.setColor(QPalette::Highlight, QColor(0x1A, 0xEB, 0xFF));
    p.setColor(QPalette::HighlightedText, Qt::black);
    return p;
}

// The contrast of a rendered label: its most frequent colour is the
// background; the colour that stands out most from it is the text.
double RenderedContrast(QLabel* label)
{
    // Pixels are counted with alpha forced opaque, so a translucent grab pixel counts as its plain
    // colour.
    const QImage image = label->grab().toImage();
    std::map<QRgb, int> count;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ++count[image.pixel(x, y) | 0xFF000000U];
    // Among equally frequent colours, the map's ascending QRgb order and the strict comparison
    // keep the lowest value as the background.
    QRgb background = 0;
    int most = -1;
    for (const auto& [rgb, n] : count)
        if (n > most) {
            most = n;
            background = rgb;
        }
    // The search starts at 1.0, so a label of one colour measures 1:1. A label of 100 black pixels
    // and 20 white ones takes black as background and measures 21:1.
    double best = 1.0;
    for (const auto& [rgb, n] : count)
        best = std::max(best, uip::ContrastRatio(QColor(background), QColor(rgb)));
    return best;
}

// The panel as it looks, kept beside the other screenshots of the build
// (build/screenshots/) to be looked at.
void SaveScreenshot(int panel, const QString& name)
{
    // The folder is resolved from the test executable's directory and created with any missing
    // parents. A failed save is not reported and does not fail the test.
    const QString folder =
        QCoreApplication::applicationDirPath() + QStringLiteral("/../screenshots");
    QDir().mkpath(folder);
    PanelWidget(panel)->grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}

class DarkPalette : public PanelSetFixture {
protected:
    // The palette is set before PanelSetFixture::SetUp so the panels it builds take the dark
    // colours. TearDown works in the reverse order, dropping the panels before the saved palette
    // returns.
    void SetUp() override
    {
        saved_ = QApplication::palette();
        QApplication::setPalette(DarkHighContrast());
        PanelSetFixture::SetUp();
    }
    void TearDown() override
    {
        PanelSetFixture::TearDown();
        QApplication::setPalette(saved_);
    }

private:
    // Application palette in force before the test, put back in TearDown.
    QPalette saved_;
};

} // namespace

TEST_F(DarkPalette, everyDisplayAndCaptionReads)
{
    int checked = 0;
    for (int panel : AllPanels()) {
        for (QLabel* label : PanelWidget(panel)->findChildren<QLabel*>()) {
            // Labels under 4 pixels on either side are neither measured nor counted.
            if (label->width() < 4 || label->height() < 4)
                continue;
            if (label->text().isEmpty()) // an empty display shows nothing to read
                uip::SetDisplayText(label, QStringLiteral("8888 IP"));
            // The ratio is the strongest contrast of any rendered colour against the most common
            // one, so a few pixels of text are enough to raise it. The failure message names the
            // label, its text and the ratio.
            const double contrast = RenderedContrast(label);
            EXPECT_GE(contrast, uip::kReadableContrast)
                << label->objectName().toStdString() << " \"" << label->text().toStdString()
                << "\": " << contrast << ":1";
            ++checked;
        }
    }
    // More than 160 labels must have been measured, so a panel set that builds few labels, or only
    // tiny ones, fails instead of passing on nothing.
    EXPECT_GT(checked, 8 * 20);

    // Stale values are greyed, and still read.
    MarkSlotNotYetRead(3);
    ASSERT_TRUE(SlotValuesStale(3));
    auto* value = static_cast<QLabel*>(ControlWidget(panels().sensorDisplay[3], PAGEPC4_DATA(5)));
    value->setText(QStringLiteral("-8888"));
    EXPECT_GE(RenderedContrast(value), uip::kReadableContrast);
    EXPECT_NE(value->palette().color(value->foregroundRole()), QColor(Qt::black)); // greyed

    // Showing the main panel and its first page makes the screenshot show what an operator sees.
    DisplayPanel(panels().mainPanel);
    DisplayPanel(panels().firstPage);
    SaveScreenshot(panels().mainPanel, QStringLiteral("dark-high-contrast-main"));
}

// A desktop font larger than the one the panels were laid out for: the
// fixed geometry grows with it, so every menu title and caption shows whole.
class LargerFont : public DarkPalette {
protected:
    void SetUp() override
    {
        // The font is changed before the panels are built so the layout scale sees it. This SetUp
        // calls PanelSetFixture::SetUp directly and skips DarkPalette::SetUp, so these tests run
        // under the application's own palette.
        savedFont_ = QApplication::font();
        QFont font = savedFont_;
        font.setPointSizeF(points_);
        QApplication::setFont(font);
        PanelSetFixture::SetUp();
        // The help, publishing and operator-window entries go in after the panels exist, giving
        // the menu bar its full set of titles to fit.
        InstallHelpMenu(false);
        InstallPublishingMenuItem();
        InstallOperatorWindowItems();
    }
    void TearDown() override
    {
        // The font is restored only after the panels are gone.
        PanelSetFixture::TearDown();
        QApplication::setFont(savedFont_);
    }
    void showsEveryMenuTitleAndCaption()
    {
        // Both 11 and 14 points must scale the layout by more than 1.2.
        EXPECT_GT(uip::LayoutScale(), 1.2);
        DisplayPanel(panels().mainPanel);
        auto* bar =
            PanelWidget(panels().mainPanel)->findChild<QMenuBar*>(QStringLiteral("MENUBAR"));
        ASSERT_NE(bar, nullptr);
        EXPECT_GE(bar->height(), bar->sizeHint().height());
        // Each menu title needs a non-empty place lying wholly inside the bar. Qt moves titles
        // that do not fit behind its extension button, so that button must be hidden if it exists.
        for (QAction* menu : bar->actions()) {
            const QRect place = bar->actionGeometry(menu);
            EXPECT_TRUE(!place.isEmpty() && bar->rect().contains(place))
                << menu->text().toStdString() << " folded away at " << points_ << " pt";
        }
        if (auto* more = bar->findChild<QWidget*>(QStringLiteral("qt_menubar_ext_button"))) {
            EXPECT_FALSE(more->isVisible());
        }
        // Pages start below the menu bar.
        EXPECT_GE(PanelWidget(panels().firstPage)->y(), bar->height());
        DisplayPanel(panels().firstPage);
        SaveScreenshot(panels().mainPanel, QStringLiteral("font-%1pt-main").arg(points_));

        for (int panel : AllPanels()) {
            for (QLabel* label : PanelWidget(panel)->findChildren<QLabel*>()) {
                // Captions are recognised by object name alone: a "caption" prefix or a
                // "DECORATION" suffix. Empty ones are skipped.
                const bool caption = label->objectName().startsWith(QLatin1String("caption")) ||
                                     label->objectName().endsWith(QLatin1String("DECORATION"));
                if (!caption || label->text().isEmpty())
                    continue;
                const int needs = label->fontMetrics().horizontalAdvance(label->text());
                const int has = label->contentsRect().width();
                // A word-wrapped caption passes when the height it needs at its width fits its
                // height. Any other caption passes when the text's advance fits the contents
                // width; for example, a 120-pixel advance in a 118-pixel contents rect fails.
                EXPECT_TRUE(label->wordWrap()
                                ? label->heightForWidth(label->width()) <= label->height()
                                : needs <= has)
                    << label->objectName().toStdString() << " \"" << label->text().toStdString()
                    << "\" cut at " << points_ << " pt: needs " << needs << ", has " << has;
            }
        }
    }
    // Point size for the application font: 11 unless a subclass sets it before SetUp. It also
    // appears in failure messages and in the screenshot name.
    double points_ = 11;

private:
    QFont savedFont_;
};

class ElevenPoints : public LargerFont {};
class FourteenPoints : public LargerFont {
protected:
    void SetUp() override
    {
        // This must come before LargerFont::SetUp, which reads it when it sets the font.
        points_ = 14;
        LargerFont::SetUp();
    }
};

TEST_F(ElevenPoints, showsEveryMenuTitleAndCaption)
{
    showsEveryMenuTitleAndCaption();
}

TEST_F(FourteenPoints, showsEveryMenuTitleAndCaption)
{
    showsEveryMenuTitleAndCaption();
}

TEST(LayoutScale, designSizeKeepsTheLayoutAndLengthsGoBothWays)
{
    const QFont saved = QApplication::font();
    QFont font = saved;
    font.setPointSizeF(uip::kDesignFontPoints);
    QApplication::setFont(font);
    // At the design size the scale is exactly 1, so a length such as 790 comes back unchanged.
    EXPECT_EQ(uip::LayoutScale(), 1.0);
    EXPECT_EQ(uip::ScaledLength(790), 790);
    font.setPointSizeF(7); // smaller: as designed, never shrunk
    QApplication::setFont(font);
    EXPECT_EQ(uip::LayoutScale(), 1.0);
    font.setPointSizeF(11);
    QApplication::setFont(font);
    // At 11 points, turning a screen length into design units and back never yields less than it
    // started with, from 0 up to 1000, so rounding cannot shrink a control.
    for (int pixels : {0, 1, 22, 27, 999, 1000})
        EXPECT_GE(uip::ScaledLength(uip::DesignLength(pixels)), pixels) << pixels;
    EXPECT_GT(uip::ScaledLength(INT_MAX), 0); // saturates
    // This test has no fixture, so the application font is restored by hand.
    QApplication::setFont(saved);
}

TEST(Contrast, ratiosAndTheTextChosenForABackground)
{
    // Black on white gives (1 + 0.05) / (0 + 0.05) = 21.
    EXPECT_NEAR(uip::ContrastRatio(Qt::black, Qt::white), 21.0, 1e-9);
    EXPECT_NEAR(uip::ContrastRatio(QColor(0x9A9A9A), Qt::white), 2.81, 0.01);
    // The preferred colour where it reads; else black or white, the better one.
    EXPECT_EQ(uip::ReadableTextOn(Qt::white, QColor(0x666666)), QColor(0x666666));
    // The first argument is the background and the second the preferred text. 0x666666 on white
    // reaches about 5.7:1 and is kept, while white on the pale yellow falls short, so black is
    // chosen.
    EXPECT_EQ(uip::ReadableTextOn(QColor(0xFFFF80), Qt::white), QColor(Qt::black));
    // On 0x202020 the preferred 0x303030 barely differs. White reaches about 16:1 against black's
    // 1.3:1, so white is chosen.
    EXPECT_EQ(uip::ReadableTextOn(QColor(0x202020), QColor(0x303030)), QColor(Qt::white));
}
