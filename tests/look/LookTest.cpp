// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowHarness.h"
#include "app/WindowFonts.h"
#include "notify/ReadableBlue.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QHash>
#include <QRadioButton>
#include <QStyle>
#include <QStyleFactory>
#include <QTabBar>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace nuv;
using namespace nuv::test;

namespace {

// One combination of style and palette under which the window tests run; name also becomes part of
// the test name and of the screenshot's file name.
struct Look
{
    const char* name;
    const char* style;       // nullptr: the style Qt chose at start
    bool desktopDarkPalette; // a dark palette of the desktop's in place of the style's own
    bool dark;               // the page is dark, by the style's palette or the desktop's
};

const Look looks[] = {
    {"Default", nullptr, false, false},   {"Fusion", "Fusion", false, false},
    {"Adwaita", "Adwaita", false, false}, {"AdwaitaDark", "Adwaita-Dark", false, true},
    {"FusionDark", "Fusion", true, true},
};

// gtest calls this to describe a parameter, so a failure shows the name and not the raw bytes of
// the struct.
void PrintTo(const Look& look, std::ostream* out)
{
    *out << look.name;
}

// Starts from the application's current palette and replaces the roles listed here. setColor
// without a group sets the active, inactive and disabled colours alike.
QPalette darkPalette()
{
    QPalette palette;
    const QColor window(0x2d, 0x2d, 0x2d), text(0xe0, 0xe0, 0xe0);
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x1e));
    palette.setColor(QPalette::AlternateBase, window);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, QColor(0x3a, 0x3a, 0x3a));
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::Highlight, QColor(0x35, 0x84, 0xe4));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    return palette;
}

// The colour most of an image shows, and the one that stands out most against it.
struct Ink
{
    QColor background;
    QColor strongest;
};

// Takes the most frequent colour as the background and the colour with the highest contrast to it
// as the ink. With 900 white pixels, 80 blue and 20 pale blue from smoothed edges, it returns
// white and blue. The smoothed pixels lie between the two, so they do not win.
Ink inkOf(const QImage& image)
{
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y)];
    // A colour that does not occur counts as 0, so the first colour in the table replaces this
    // start value.
    QRgb background = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > counts.value(background))
            background = it.key();
    // Starting from the background means that an image of a single colour returns that colour
    // twice.
    QColor strongest = QColor(background);
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (contrastRatio(QColor(it.key()), QColor(background)) >
            contrastRatio(strongest, QColor(background)))
            strongest = QColor(it.key());
    return {QColor(background), strongest};
}

// Whether the control cuts its caption off at its right edge: drawn wider, it shows more.
bool cutOffAtRight(QWidget* control)
{
    const QSize size = control->size();
    // The extra 80 pixels give a clipped caption room to go on. The old size is put back right
    // after the picture is taken, before either return.
    control->resize(size.width() + 80, size.height());
    const QImage wide = control->grab().toImage();
    control->resize(size);
    // The image is in device pixels and the size in logical ones: a control 100 wide at ratio 2
    // has its old edge at column 200 of an image 360 wide.
    const int edge = qRound(size.width() * wide.devicePixelRatio());
    // Taken at the far right end, where the added space is expected to be empty; anything
    // different beyond the old edge is then part of the caption.
    const QRgb background = wide.pixel(wide.width() - 1, wide.height() / 2);
    for (int y = 0; y < wide.height(); ++y)
        for (int x = edge; x < wide.width(); ++x)
            if (wide.pixel(x, y) != background)
                return true;
    return false;
}

class Looks : public ::testing::TestWithParam<Look>
{
protected:
    // Runs once before the first look, so the name stored here is that of the style Qt started
    // with, before SetUp replaces it.
    static void SetUpTestSuite()
    {
        loadWindowFonts();
        defaultStyle = new QString(QApplication::style()->name());
    }

    void SetUp() override
    {
        const Look& look = GetParam();
        const QString style = look.style ? QString::fromLatin1(look.style) : *defaultStyle;
        // scripts/install-deps --tests installs every style named here.
        if (!QStyleFactory::keys().contains(style, Qt::CaseInsensitive)) {
            if (qEnvironmentVariable("NUV_TEST_SERVICES") == QLatin1String("1"))
                FAIL() << "no style " << look.style << " here";
            GTEST_SKIP() << "no style " << look.style << " here";
        }
        // Has to come before the palette, because standardPalette is then asked of the new style.
        QApplication::setStyle(style);
        // Set in full each time: once a palette has been set, a new style keeps it.
        QApplication::setPalette(
            look.desktopDarkPalette ? darkPalette() : QApplication::style()->standardPalette());
    }

    // Style and palette belong to the whole application, so they are put back for the tests that
    // follow.
    void TearDown() override
    {
        QApplication::setStyle(*defaultStyle);
        QApplication::setPalette(QApplication::style()->standardPalette());
    }

    // Keeps the window's pages where a failed look can be seen.
    void keepShots(TfrmPOP3& window)
    {
        // Runs at the end of a test and writes nothing unless a check has failed by then. It
        // leaves the last page in front.
        if (!HasFailure())
            return;
        const QString dir = QDir::tempPath();
        for (int page = 0; page < window.PageControl->count(); ++page) {
            window.PageControl->setCurrentIndex(page);
            const QString path = QStringLiteral("%1/nuv-look-%2-x%3-page-%4.png")
                                     .arg(dir, QString::fromLatin1(GetParam().name))
                                     .arg(qApp->devicePixelRatio())
                                     .arg(page);
            window.grab().save(path);
            std::cout << "the window: " << path.toStdString() << std::endl;
        }
    }

    // Shared by all looks of the suite; SetUp and TearDown need it to be set already.
    static QString* defaultStyle;
};

QString* Looks::defaultStyle = nullptr;

TEST_P(Looks, BlueHeadingsReadOnThePageAndStayPureBlueOnLightOnes)
{
    WindowHarness harness;
    TfrmPOP3& window = harness.start();
    window.show();
    for (QLabel* label : {window.Label1, window.Label3, window.Label4, window.Label5}) {
        SCOPED_TRACE(label->objectName().toStdString());
        // Only the current page is painted, so the label's own page has to be in front before the
        // grab.
        window.PageControl->setCurrentWidget(label->parentWidget());
        const QRect area(label->mapTo(&window, QPoint()), label->size());
        // Grabs the window and not the label alone, so that the background is what the page really
        // paints behind the text.
        const Ink ink = inkOf(window.grab(area).toImage());
        // Confirms that the look came out as light or dark as its row says; otherwise the contrast
        // checks would be testing the wrong case.
        EXPECT_EQ(ink.background.lightness() < 128, GetParam().dark)
            << ink.background.name().toStdString();
        EXPECT_GE(contrastRatio(ink.strongest, ink.background), 4.5)
            << ink.strongest.name().toStdString() << " on " << ink.background.name().toStdString();
        // Where pure blue reaches the required contrast it has to be used unchanged; another shade
        // is accepted only on backgrounds where it does not.
        if (contrastRatio(QColor(0, 0, 255), ink.background) >= 4.5) {
            EXPECT_EQ(ink.strongest, QColor(0, 0, 255)) << ink.strongest.name().toStdString();
        }
    }
    keepShots(window);
}

TEST_P(Looks, NoCaptionIsCutOff)
{
    WindowHarness harness;
    TfrmPOP3& window = harness.start();
    window.show();
    for (int page = 0; page < window.PageControl->count(); ++page) {
        QWidget* tab = window.PageControl->widget(page);
        window.PageControl->setCurrentWidget(tab);
        // Gathers the kinds of control that draw a caption on the page; push buttons and line
        // edits are not among them.
        QList<QWidget*> captioned;
        for (QLabel* label : tab->findChildren<QLabel*>())
            captioned << label;
        for (QCheckBox* box : tab->findChildren<QCheckBox*>())
            captioned << box;
        for (QRadioButton* radio : tab->findChildren<QRadioButton*>())
            captioned << radio;
        for (QWidget* control : captioned) {
            // Leaves out controls that are hidden even though their page is in front.
            if (control->isVisible()) {
                EXPECT_FALSE(cutOffAtRight(control)) << control->objectName().toStdString();
            }
        }
    }

    QTabBar* bar = window.PageControl->tabBar();
    // A QTabBar keeps its scroll arrows as child tool buttons and shows them only when the tabs do
    // not fit.
    for (const QToolButton* scroll : bar->findChildren<QToolButton*>()) {
        EXPECT_FALSE(scroll->isVisible()) << "the tabs need scroll buttons";
    }
    for (int i = 0; i < bar->count(); ++i) {
        SCOPED_TRACE(bar->tabText(i).toStdString());
        EXPECT_TRUE(bar->rect().contains(bar->tabRect(i)));
        // TextShowMnemonic measures the text as drawn, without the ampersand. The tab must be at
        // least that wide, or the caption would be shortened.
        EXPECT_GE(bar->tabRect(i).width(),
                  bar->fontMetrics().size(Qt::TextShowMnemonic, bar->tabText(i)).width());
    }
    keepShots(window);
}

INSTANTIATE_TEST_SUITE_P(Styles, Looks, ::testing::ValuesIn(looks),
                         [](const auto& info) { return std::string(info.param.name); });

// The desktop turns dark while the window is open: the headings follow.
TEST(LiveThemeChange, HeadingsFollowAPaletteChangedWhileTheWindowIsShown)
{
    // Remembered so that the end of the test can restore it; this test does not use the Looks
    // fixture and has to clean up by itself.
    const QString style = QApplication::style()->name();
    QApplication::setStyle(QStringLiteral("Fusion"));
    QApplication::setPalette(QApplication::style()->standardPalette());
    {
        // The inner block destroys the harness and its window before the style is switched back.
        WindowHarness harness;
        TfrmPOP3& window = harness.start();
        window.show();
        window.PageControl->setCurrentWidget(window.tabServerInfo);
        // Set after the window is shown, so a blue chosen only at start-up would fail the contrast
        // check below.
        QApplication::setPalette(darkPalette());
        // The new palette reaches the window, then the window's new blue, queued behind it.
        QApplication::processEvents();
        QApplication::processEvents();
        const QRect area(window.Label5->mapTo(&window, QPoint()), window.Label5->size());
        const Ink ink = inkOf(window.grab(area).toImage());
        // Shows that the dark palette has really reached the page; without it the contrast check
        // could pass on a light one.
        EXPECT_LT(ink.background.lightness(), 128) << ink.background.name().toStdString();
        EXPECT_GE(contrastRatio(ink.strongest, ink.background), 4.5)
            << ink.strongest.name().toStdString() << " on " << ink.background.name().toStdString();
    }
    QApplication::setStyle(style);
    QApplication::setPalette(QApplication::style()->standardPalette());
}

} // namespace
