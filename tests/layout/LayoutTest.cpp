// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui_POP3Main.h"

#include "QtPrinters.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStyle>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Each value is one bit, so a row can combine several. Disabled and Hidden are compared for each
// control in the table, Checked for checkable buttons, Blue for labels and Masked for line edits.
// A bit that is not set is an expectation as well: a label without Blue must not be blue.
enum Flag : unsigned
{
    Disabled = 1 << 0,
    Checked = 1 << 1,
    Hidden = 1 << 2,
    Blue = 1 << 3,
    Masked = 1 << 4,
    Panel = 1 << 5, // lowered frame
    HLine = 1 << 6, // sunken line
    VLine = 1 << 7,
};

// The expected state of one control straight after setupUi.
// EveryControlHasItsPageKindGeometryCaptionAndDefaultState walks the table and compares a widget
// with each row.
struct ControlRow
{
    const char* name;
    // Object name of the direct parent, so a control nested in another container on the same page
    // would fail.
    const char* page;
    // Compared with the exact name the meta-object reports, namespace included; a subclass with
    // its own Q_OBJECT would not match.
    const char* className;
    // x, y, width and height in the coordinates of the page, not of the window.
    QRect geometry;
    // An empty string is still compared: lblSignIn, for instance, must start out blank.
    const char* text; // nullptr: the control has no caption
    unsigned flags;
};

// clang-format off
const ControlRow controls[] = {
    {"Bevel1", "tabHeaders", "QFrame", {3, 9, 373, 196}, nullptr, Panel},
    {"lblMessages", "tabHeaders", "QLabel", {14, 22, 146, 13}, "Messages waiting: 0 messages", 0},
    {"lblLastChecked", "tabHeaders", "QLabel", {190, 23, 170, 13}, "Last checked at:", 0},
    {"Bevel7", "tabHeaders", "QFrame", {12, 46, 353, 2}, nullptr, HLine},
    {"Label11", "tabHeaders", "QLabel", {12, 53, 43, 13}, "Headers:", 0},
    {"lstHeaders", "tabHeaders", "nuv::ListBox", {14, 72, 293, 121}, nullptr, Disabled},
    {"imgAnimate", "tabHeaders", "nuv::Image", {322, 134, 40, 38}, nullptr, 0},

    {"Bevel2", "tabNotify", "QFrame", {2, 9, 373, 196}, nullptr, Panel},
    {"Label1", "tabNotify", "QLabel", {67, 34, 124, 13}, "How often to check email:", Blue},
    {"edtFrequency", "tabNotify", "QLineEdit", {194, 31, 26, 21}, "10", 0},
    {"udFrequency", "tabNotify", "nuv::UpDown", {220, 31, 12, 21}, nullptr, 0},
    {"Label2", "tabNotify", "QLabel", {242, 33, 42, 13}, "minute(s)", 0},
    {"Bevel6", "tabNotify", "QFrame", {18, 69, 344, 2}, nullptr, HLine},
    {"Label3", "tabNotify", "QLabel", {56, 76, 83, 13}, "On incoming mail:", Blue},
    {"chkPlaySound", "tabNotify", "QCheckBox", {25, 92, 82, 19}, "Play Sound", Checked},
    {"radBeep", "tabNotify", "nuv::RadioButton", {33, 115, 58, 11}, "Beep", Checked},
    {"radWaveFile", "tabNotify", "nuv::RadioButton", {33, 131, 75, 17}, "Wave file", 0},
    {"edtWaveFileName", "tabNotify", "QLineEdit", {55, 146, 87, 21}, "", Disabled},
    {"btnBrowse", "tabNotify", "QPushButton", {141, 146, 29, 22}, "...", Disabled},
    {"chkDisplayAnimation", "tabNotify", "QCheckBox", {25, 173, 134, 19}, "Display Animation", Checked},
    {"Bevel8", "tabNotify", "QFrame", {185, 78, 1, 122}, nullptr, VLine},
    {"chkConfirmDelete", "tabNotify", "QCheckBox", {209, 86, 119, 20}, "Confirm Deletions", Checked},
    {"chkFrom", "tabNotify", "QCheckBox", {209, 115, 136, 15}, "Show \"From\" in header", Checked},
    {"chkDate", "tabNotify", "QCheckBox", {209, 138, 140, 18}, "Show \"Date\" in header", Checked},
    {"chkPriority", "tabNotify", "QCheckBox", {209, 164, 147, 16}, "Show \"Priority\" in header", Checked},

    {"Bevel3", "tabApplications", "QFrame", {3, 9, 373, 196}, nullptr, Panel},
    {"Label4", "tabApplications", "QLabel", {20, 36, 80, 13}, "eMail Application", Blue},
    {"edtOther", "tabApplications", "QLineEdit", {74, 66, 192, 21}, "", 0},
    {"btnBrowseOther", "tabApplications", "QPushButton", {277, 66, 57, 21}, "Browse", 0},

    {"Bevel4", "tabServerInfo", "QFrame", {3, 9, 373, 196}, nullptr, Panel},
    {"Label5", "tabServerInfo", "QLabel", {42, 27, 284, 13}, "Enter POP3 Server information where your emails are stored.", Blue},
    {"Label6", "tabServerInfo", "QLabel", {50, 62, 65, 13}, "Server Name:", 0},
    {"edtServerName", "tabServerInfo", "QLineEdit", {122, 58, 186, 21}, "", 0},
    {"Label7", "tabServerInfo", "QLabel", {59, 89, 56, 13}, "User/Login:", 0},
    {"edtUser", "tabServerInfo", "QLineEdit", {122, 87, 186, 21}, "", 0},
    {"Label8", "tabServerInfo", "QLabel", {66, 121, 49, 13}, "Password:", 0},
    {"edtPassword", "tabServerInfo", "QLineEdit", {122, 116, 96, 21}, "", Masked},
    {"chkSavePassword", "tabServerInfo", "QCheckBox", {241, 116, 100, 21}, "Save Password", 0},
    {"btnUpdate", "tabServerInfo", "QPushButton", {255, 158, 99, 23}, "&Update", 0},
    {"chkBrowserSignIn", "tabServerInfo", "QCheckBox", {122, 142, 125, 17}, "Sign in with browser", 0},
    {"lblSignIn", "tabServerInfo", "QLabel", {122, 162, 128, 13}, "", 0},
    {"btnCancelSignIn", "tabServerInfo", "QPushButton", {122, 178, 75, 21}, "Cancel", Hidden},

    {"Bevel5", "tabAbout", "QFrame", {3, 9, 373, 196}, nullptr, Panel},
    {"imgIcon1", "tabAbout", "nuv::Image", {33, 42, 32, 32}, nullptr, 0},
    {"Label10", "tabAbout", "QLabel", {161, 32, 127, 37}, "Nuv 0.5", 0},
    {"imgIcon2", "tabAbout", "nuv::Image", {33, 93, 32, 32}, nullptr, Hidden},
    {"PaintBox1", "tabAbout", "nuv::PaintBox", {27, 90, 328, 95}, nullptr, 0},
    {"yLabel", "tabAbout", "QLabel", {191, 118, 57, 20}, "Nuv Team", 0},
    {"xLabel", "tabAbout", "QLabel", {213, 81, 28, 20}, "by", 0},
};
// clang-format on

struct PageRow
{
    const char* name;
    // The raw tab text, with the ampersand that marks the access key.
    const char* caption;
    std::vector<const char*> tabOrder; // every control that Tab can reach, in order
};

// The order of the rows counts: row i is compared with the tab at index i.
const PageRow pages[] = {
    {"tabHeaders", "&Headers", {"lstHeaders"}},
    {"tabNotify",
     "&Notify",
     {"edtFrequency", "chkPlaySound", "chkDisplayAnimation", "radBeep", "radWaveFile",
      "edtWaveFileName", "btnBrowse", "chkConfirmDelete", "chkFrom", "chkDate", "chkPriority"}},
    {"tabApplications", "&Applications", {"edtOther", "btnBrowseOther"}},
    {"tabServerInfo",
     "&Server Info",
     {"edtServerName", "edtUser", "edtPassword", "btnUpdate", "chkSavePassword", "chkBrowserSignIn",
      "btnCancelSignIn"}},
    {"tabAbout", "&About", {}},
};

// The font a widget asks for. QFont reports the requested family and size, so these rows hold
// whether or not the machine has the face installed.
struct FontRow
{
    const char* name;
    const char* family;
    int pointSize;
    bool bold;
    bool italic;
    bool outlineOnly; // a bitmap face of that name has none of the large sizes
};

// Sizes in points at 96 dpi: 8 pt is 11 px, 24 pt 32 px, 12 pt 16 px, 14 pt about 19 px.
// clang-format off
const FontRow fonts[] = {
    {"TfrmPOP3", "MS Sans Serif", 8, false, false, false},
    {"chkFrom", "MS Sans Serif", 8, false, false, false},
    {"Label10", "MS Sans Serif", 24, true, false, true},
    {"yLabel", "MS Sans Serif", 12, true, false, true},
    {"xLabel", "MS Sans Serif", 12, true, true, true},
    {"PaintBox1", "Arial", 14, false, false, false},
};
// clang-format on

class Layout : public ::testing::Test
{
protected:
    // The members below are initialised before this body runs, so form already exists. The form is
    // not shown here, so tests of this fixture see the state that setupUi leaves.
    Layout() { ui.setupUi(form.get()); }

    // Finds a widget by object name at any depth below the form. The result is null if the name is
    // unknown or the widget is not a T, so callers check it before use.
    template <typename T = QWidget> T* find(const char* name) const
    {
        // findChild looks only at descendants, so the form needs a branch of its own; the TfrmPOP3
        // row of the font table relies on it.
        if (form->objectName() == QLatin1String(name))
            return qobject_cast<T*>(form.get());
        return form->findChild<T*>(QLatin1String(name));
    }

    // Owner of the whole widget tree. The pointers in ui and those returned by find are valid only
    // as long as this lives.
    std::unique_ptr<QWidget> form = std::make_unique<QWidget>();
    Ui::TfrmPOP3 ui;
};

// Labels, buttons and line edits each keep their text behind a different accessor, so the kind is
// tried in turn. Other widgets give an empty string, which is why rows without a caption carry
// nullptr and are not asked.
QString captionOf(QWidget* widget)
{
    if (auto* label = qobject_cast<QLabel*>(widget))
        return label->text();
    if (auto* button = qobject_cast<QAbstractButton*>(widget))
        return button->text();
    if (auto* edit = qobject_cast<QLineEdit*>(widget))
        return edit->text();
    return {};
}

TEST_F(Layout, WindowIsFixedSizeWithItsCaptionAndFrameComponents)
{
    EXPECT_EQ(form->objectName(), "TfrmPOP3");
    EXPECT_EQ(form->size(), QSize(420, 295));
    EXPECT_EQ(form->minimumSize(), QSize(420, 295));
    // Minimum and maximum both equal the size, which is what keeps the user from resizing the
    // window.
    EXPECT_EQ(form->maximumSize(), QSize(420, 295));
    EXPECT_EQ(form->windowTitle(), "No Messages");

    EXPECT_EQ(ui.PageControl->parentWidget(), form.get());
    EXPECT_EQ(ui.PageControl->geometry(), QRect(17, 15, 389, 240));
    EXPECT_EQ(ui.PageControl->currentWidget(), ui.tabHeaders);
    EXPECT_EQ(ui.POP3StatusBar->parentWidget(), form.get());
    EXPECT_EQ(ui.POP3StatusBar->geometry(), QRect(0, 275, 420, 20));
    EXPECT_FALSE(ui.POP3StatusBar->isSizeGripEnabled());
    EXPECT_TRUE(ui.POP3StatusBar->currentMessage().isEmpty());
    EXPECT_EQ(ui.btnCheck->parentWidget(), form.get());
    EXPECT_EQ(ui.btnCheck->geometry(), QRect(175, 258, 93, 21));
    EXPECT_EQ(ui.btnCheck->text(), "Check");
    // isHidden reports the widget's own setting. isVisible would be false for everything here,
    // because the form has not been shown.
    EXPECT_TRUE(ui.btnCheck->isHidden());
}

TEST_F(Layout, PagesComeInOrderWithTheirCaptions)
{
    // Fatal on purpose: the loop below indexes pages by tab number, and with more tabs than rows
    // it would read past the end of the array.
    ASSERT_EQ(ui.PageControl->count(), int(std::size(pages)));
    for (int i = 0; i < ui.PageControl->count(); ++i) {
        EXPECT_EQ(ui.PageControl->widget(i)->objectName(), pages[i].name);
        EXPECT_EQ(ui.PageControl->tabText(i), pages[i].caption);
    }
}

TEST_F(Layout, EveryControlHasItsPageKindGeometryCaptionAndDefaultState)
{
    for (const ControlRow& row : controls) {
        SCOPED_TRACE(row.name);
        QWidget* widget = find(row.name);
        // A missing widget ends the whole test, since the lines below dereference the pointer; the
        // EXPECT checks let the remaining properties and rows go on.
        ASSERT_NE(widget, nullptr);
        EXPECT_STREQ(widget->metaObject()->className(), row.className);
        ASSERT_NE(widget->parentWidget(), nullptr);
        EXPECT_EQ(widget->parentWidget()->objectName(), row.page);
        EXPECT_EQ(widget->geometry(), row.geometry);
        if (row.text) {
            EXPECT_EQ(captionOf(widget), QString::fromUtf8(row.text));
        }
        // isEnabled is false also when an ancestor is disabled, so this covers the page and the
        // form as well.
        EXPECT_EQ(widget->isEnabled(), !(row.flags & Disabled));
        EXPECT_EQ(widget->isHidden(), bool(row.flags & Hidden));
        // Push buttons in the table are not checkable and drop out here, which leaves check boxes
        // and radio buttons.
        if (auto* button = qobject_cast<QAbstractButton*>(widget);
            button && button->isCheckable()) {
            EXPECT_EQ(button->isChecked(), bool(row.flags & Checked));
        }
        if (auto* label = qobject_cast<QLabel*>(widget)) {
            // Plain text keeps markup in a caption from being interpreted, whatever text is put
            // there later.
            EXPECT_EQ(label->textFormat(), Qt::PlainText);
            const QColor blue(0, 0, 255);
            // Both sides are truth values, so the check works in both directions: a heading that
            // lost its blue fails, and so does an ordinary label that turned blue.
            EXPECT_EQ(label->palette().color(QPalette::Active, QPalette::WindowText) == blue,
                      bool(row.flags & Blue));
        }
        if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
            EXPECT_EQ(edit->echoMode(),
                      (row.flags & Masked) ? QLineEdit::Password : QLineEdit::Normal);
        }
        // The flags choose the rows, not a cast to QFrame: QLabel derives from QFrame too, and its
        // frame is not meant here.
        if (row.flags & (Panel | HLine | VLine)) {
            auto* frame = qobject_cast<QFrame*>(widget);
            // Each line or panel row carries one of the three bits. Bevel7 has HLine: the Panel
            // test gives 0, the HLine test does not, so the shape is QFrame::HLine. Bevel8 has
            // VLine and falls through to the last branch.
            const QFrame::Shape shape = (row.flags & Panel)   ? QFrame::Panel
                                        : (row.flags & HLine) ? QFrame::HLine
                                                              : QFrame::VLine;
            EXPECT_EQ(frame->frameShape(), shape);
            EXPECT_EQ(frame->frameShadow(), QFrame::Sunken);
            EXPECT_EQ(frame->lineWidth(), 1);
        }
    }
}

TEST_F(Layout, ControlsWithOwnSettingsHaveThem)
{
    EXPECT_EQ(ui.edtFrequency->maxLength(), 2);
    EXPECT_EQ(ui.udFrequency->Min(), 1);
    EXPECT_EQ(ui.udFrequency->Max(), 60);
    // The same number as the text "10" that the control table expects in the associated field; the
    // two have to change together.
    EXPECT_EQ(ui.udFrequency->Position(), 10);
    EXPECT_FALSE(ui.udFrequency->Wrap());
    EXPECT_EQ(ui.udFrequency->AssociatedField(), ui.edtFrequency);

    EXPECT_EQ(ui.lstHeaders->ItemHeight(), 13);
    EXPECT_EQ(ui.lstHeaders->count(), 0);

    // Asks the field's own style and passes the field along, because a style can answer this hint
    // differently for each widget.
    EXPECT_EQ(ui.edtPassword->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr,
                                                 ui.edtPassword),
              '*');

    const struct
    {
        nuv::Image* image;
        int tag;
    } images[] = {{ui.imgAnimate, 0}, {ui.imgIcon1, 1}, {ui.imgIcon2, 2}};
    for (const auto& row : images) {
        SCOPED_TRACE(row.image->objectName().toStdString());
        EXPECT_EQ(row.image->Tag(), row.tag);
        EXPECT_TRUE(row.image->AutoSize());
        // The layout alone supplies no picture, so all three images start empty.
        EXPECT_TRUE(row.image->Picture().isNull());
    }
    EXPECT_EQ(ui.PaintBox1->palette().color(QPalette::WindowText), QColor(Qt::black));
}

TEST_F(Layout, FontsAreTheNamedOnes)
{
    for (const FontRow& row : fonts) {
        SCOPED_TRACE(row.name);
        QWidget* widget = find(row.name);
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(widget->font().family(), row.family);
        EXPECT_EQ(widget->font().pointSize(), row.pointSize);
        EXPECT_EQ(widget->font().bold(), row.bold);
        EXPECT_EQ(widget->font().italic(), row.italic);
        // styleStrategy is a set of bits, so only the outline bit is masked out and compared;
        // other strategy bits do not matter.
        EXPECT_EQ(bool(widget->font().styleStrategy() & QFont::ForceOutline), row.outlineOnly);
    }
}

// Later controls lie on top: the two labels over the paint box, the paint box over the icon.
TEST_F(Layout, AboutPageStacksControlsInTableOrder)
{
    // Qt paints sibling widgets in the order of the parent's child list, so a later index means
    // lying further on top. Raising or lowering a control changes that order.
    const QObjectList& children = ui.tabAbout->children();
    qsizetype previous = -1;
    for (const char* name :
         {"Bevel5", "imgIcon1", "Label10", "imgIcon2", "PaintBox1", "yLabel", "xLabel"}) {
        SCOPED_TRACE(name);
        // A control that is missing gives -1, which is never greater than previous, so it fails
        // here as well. Starting previous at -1 lets the first control sit at index 0. Other
        // children may lie in between, because only the relative order counts.
        const qsizetype position = children.indexOf(find(name));
        EXPECT_GT(position, previous);
        previous = position;
    }
}

// Collects the object names of the wanted widgets in focus order. The focus chain is a ring
// through the widgets of the window, so the walk starts at the form and ends when it comes back to
// it.
QStringList focusChainOf(QWidget* form, const std::function<bool(QWidget*)>& wanted)
{
    QStringList chain;
    QWidget* widget = form;
    // The condition is tested after the step: at the start widget equals form, and a plain while
    // loop would not run at all.
    do {
        if (wanted(widget))
            chain << widget->objectName();
        widget = widget->nextInFocusChain();
    } while (widget != form);
    return chain;
}

// The up-down is no tab stop (the arrow keys step it from its field), so its place in
// the order has no effect; of the two radio buttons only the checked one is a stop.
TEST_F(Layout, TabStopsOfEachPageFollowTheTabOrder)
{
    // Each page is checked twice: first that the listed controls come in the listed order, then
    // that no other control on the page accepts Tab.
    for (const PageRow& page : pages) {
        SCOPED_TRACE(page.name);
        QStringList expected;
        for (const char* name : page.tabOrder)
            expected << QLatin1String(name);
        QWidget* pageWidget = find(page.name);
        // Selects by name alone, so focus policy plays no part and the unchecked radio button is
        // still included.
        EXPECT_EQ(
            focusChainOf(form.get(),
                         [&](QWidget* widget) { return expected.contains(widget->objectName()); }),
            expected);

        // radBeep is checked at the start, so radWaveFile is not a stop. On pages without that
        // name nothing is removed.
        expected.removeAll("radWaveFile");
        // Selects by focus policy this time, so an unlisted control that takes Tab shows up as an
        // extra name. Disabled and hidden controls count too, since the policy does not depend on
        // their state: edtWaveFileName, btnBrowse and btnCancelSignIn stay in the list.
        EXPECT_EQ(focusChainOf(form.get(),
                               [&](QWidget* widget) {
                                   return pageWidget->isAncestorOf(widget) &&
                                          (widget->focusPolicy() & Qt::TabFocus);
                               }),
                  expected);
    }
}

// Tab and Shift+Tab as the user presses them on the shown Notify page.
class NotifyPageKeyboard : public Layout
{
protected:
    // Focus moves only among visible widgets of an active window, so the page is brought to the
    // front, the window shown and its pending events handled before a test presses a key.
    void SetUp() override
    {
        ui.PageControl->setCurrentWidget(ui.tabNotify);
        form->show();
        form->activateWindow();
        QApplication::processEvents();
    }

    // Puts the focus on start, presses Tab or Shift+Tab there and returns the name of the widget
    // that then has the focus, or an empty string if none has it. sendEvent delivers at once, so
    // no event loop is needed.
    QString tabFrom(QWidget* start, bool forward = true)
    {
        start->setFocus(Qt::OtherFocusReason);
        // Qt reports Shift+Tab as its own key, Key_Backtab, with the Shift modifier still set.
        QKeyEvent tab(QEvent::KeyPress, forward ? Qt::Key_Tab : Qt::Key_Backtab,
                      forward ? Qt::NoModifier : Qt::ShiftModifier);
        QApplication::sendEvent(start, &tab);
        return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : "";
    }
};

TEST_F(NotifyPageKeyboard, OnlyTheCheckedRadioButtonIsATabStop)
{
    EXPECT_EQ(tabFrom(ui.chkDisplayAnimation), "radBeep");
    EXPECT_EQ(tabFrom(ui.radBeep), "chkConfirmDelete"); // the wave-file field and "..." are off
    EXPECT_EQ(tabFrom(ui.chkConfirmDelete, false), "radBeep");

    // Checking one radio button unchecks the other, so the tab stop moves with it. The field is
    // enabled as well, to give the backward step below a place to start from.
    ui.radWaveFile->setChecked(true);
    ui.edtWaveFileName->setEnabled(true);
    EXPECT_EQ(tabFrom(ui.chkDisplayAnimation), "radWaveFile");
    EXPECT_EQ(tabFrom(ui.edtWaveFileName, false), "radWaveFile");
}

TEST_F(NotifyPageKeyboard, TabLeavesTheFrequencyFieldForPlaySound)
{
    // The up-down that belongs to the field is passed over, forwards and backwards.
    EXPECT_EQ(tabFrom(ui.edtFrequency), "chkPlaySound");
    EXPECT_EQ(tabFrom(ui.chkPlaySound, false), "edtFrequency");
}

} // namespace
