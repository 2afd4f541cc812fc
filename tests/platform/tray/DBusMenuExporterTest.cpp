// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/tray/DBusMenuExporter.h"
#include "MenuEntryText.h"
#include "tests/support/QtPrinters.h"

#include <QActionGroup>
#include <QCoreApplication>
#include <QMenu>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace nuv;

namespace {

// An entry as a host draws it, with a submenu's entries in braces.
QString describe(const DBusMenuLayout& entry)
{
    const QVariantMap& properties = entry.properties;
    QString line = menuEntryText(properties);
    // Children are drawn only where the entry declares a submenu, so one whose children were cut
    // off by the depth still shows, as "More {}".
    if (properties.value("children-display").toString() == "submenu") {
        QStringList children;
        for (const DBusMenuLayout& child : entry.children)
            children << describe(child);
        line += " {" + children.join(", ") + "}";
    }
    return line;
}

QStringList describeChildren(const DBusMenuLayout& layout)
{
    QStringList lines;
    for (const DBusMenuLayout& child : layout.children)
        lines << describe(child);
    return lines;
}

class DBusMenuExporterTest : public ::testing::Test
{
protected:
    // The order of these calls fixes the places that idAt and the tests count on: 0 Check, 1 Off,
    // 2 Mark_it, 3 the separator, 4 Hidden, 5 More.
    DBusMenuExporterTest()
    {
        // Qt marks the access key with "&" and writes a plain ampersand as "&&"; the exported
        // label marks the key with "_", giving "_Check & go".
        check = menu.addAction("&Check && go");
        off = menu.addAction("Off");
        off->setEnabled(false);
        // An underscore in the text must be doubled on export, or a host would take it for an
        // access key mark: "Mark__it".
        mark = menu.addAction("Mark_it");
        mark->setCheckable(true);
        mark->setChecked(true);
        menu.addSeparator();
        menu.addAction("Hidden")->setVisible(false);
        QMenu* more = menu.addMenu("More");
        // A QActionGroup is exclusive by default, which is what turns its checkable entries into
        // radio entries instead of check marks.
        auto* group = new QActionGroup(&menu);
        for (const char* name : {"One", "Two"}) {
            QAction* choice = more->addAction(name);
            choice->setCheckable(true);
            group->addAction(choice);
        }
        group->actions().first()->setChecked(true);
    }

    // The id that the exporter gave the entry at this place of the menu's layout.
    int idAt(int index) { return exporter.layout(0, 1, {}).value().children.at(index).id; }

    QMenu menu;
    QAction* check = nullptr;
    QAction* off = nullptr;
    QAction* mark = nullptr;
    // Declared after the menu, so it is built over a still empty menu and destroyed before it. The
    // entries that the constructor adds reach it as later changes.
    DBusMenuExporter exporter{&menu};
};

} // namespace

TEST_F(DBusMenuExporterTest, LayoutDescribesEveryEntryAsTheHostDrawsIt)
{
    // Id 0 is the menu itself, depth -1 sets no bound, and an empty list of names asks for all
    // properties.
    const std::optional<DBusMenuLayout> layout = exporter.layout(0, -1, {});
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->id, 0);
    EXPECT_EQ(
        describeChildren(*layout),
        (QStringList{"_Check & go", "Off [disabled]", "Mark__it [checkmark on]", "---",
                     "Hidden [disabled] [hidden]", "More {One [radio on], Two [radio off]}"}));
}

TEST_F(DBusMenuExporterTest, DepthAndPropertyNamesBoundTheAnswer)
{
    // Depth 1 gives the six entries without what lies below them, and the name list leaves only
    // the label in each entry's properties.
    const DBusMenuLayout shallow = exporter.layout(0, 1, {"label"}).value();
    ASSERT_EQ(shallow.children.size(), 6);
    EXPECT_EQ(shallow.children.at(0).properties, (QVariantMap{{"label", "_Check & go"}}));
    EXPECT_TRUE(shallow.children.at(5).children.isEmpty()) << "entries below the depth";

    // A submenu's id can serve as the root of a further request, which is how a host fetches the
    // entries that the depth left out.
    const int more = shallow.children.at(5).id;
    EXPECT_EQ(describeChildren(exporter.layout(more, -1, {}).value()),
              (QStringList{"One [radio on]", "Two [radio off]"}));

    const DBusMenuItemList items = exporter.properties({idAt(1), 9999}, {"enabled"});
    ASSERT_EQ(items.size(), 1) << "an unknown entry is left out";
    EXPECT_EQ(items.first().properties, (QVariantMap{{"enabled", false}}));
    EXPECT_FALSE(exporter.layout(9999, -1, {}));
}

TEST_F(DBusMenuExporterTest, ClickedEntryRunsItsActionAfterTheHostHasItsAnswer)
{
    int checks = 0;
    int offs = 0;
    QObject::connect(check, &QAction::triggered, [&] { ++checks; });
    QObject::connect(off, &QAction::triggered, [&] { ++offs; });

    // The answer tells whether the id is known, not whether an action runs: the disabled entry
    // gives true as well, and only 9999 gives false. The action itself waits for the event loop.
    EXPECT_TRUE(exporter.menuEvent(idAt(0), "clicked"));
    EXPECT_EQ(checks, 0) << "the action ran inside the host's call";
    EXPECT_TRUE(exporter.menuEvent(idAt(1), "clicked"));
    QCoreApplication::processEvents();
    EXPECT_EQ(checks, 1);
    EXPECT_EQ(offs, 0) << "a disabled entry ran";

    EXPECT_TRUE(exporter.menuEvent(idAt(2), "clicked"));
    QCoreApplication::processEvents();
    EXPECT_FALSE(mark->isChecked()) << "a check mark entry toggles as a click on the menu does";
    EXPECT_FALSE(exporter.menuEvent(9999, "clicked"));
}

TEST_F(DBusMenuExporterTest, ChangesReachTheHostOnceWithANewRevision)
{
    const uint before = exporter.revision();
    QSignalSpy updates(&exporter, &DBusMenuExporter::layoutUpdated);
    // Three changes are made before the event loop runs, so they must be gathered into one signal.
    // Its arguments are the new revision and the id of the changed part.
    mark->setChecked(false);
    off->setEnabled(true);
    menu.addAction("Added");
    QCoreApplication::processEvents();

    ASSERT_EQ(updates.size(), 1);
    EXPECT_GT(updates.first().at(0).toUInt(), before);
    EXPECT_EQ(updates.first().at(1).toInt(), 0) << "the whole menu";
    const QStringList now = describeChildren(exporter.layout(0, 1, {}).value());
    EXPECT_EQ(now.at(1), "Off");
    EXPECT_EQ(now.at(2), "Mark__it [checkmark off]");
    EXPECT_EQ(now.last(), "Added");
}

TEST_F(DBusMenuExporterTest, AboutToShowLetsTheOwnerPrepareTheEntries)
{
    // The first call turns Off from disabled to enabled, so the layout changed. The second sets
    // the same value again, so nothing did.
    QObject::connect(&menu, &QMenu::aboutToShow, [this] { off->setEnabled(true); });
    EXPECT_EQ(exporter.aboutToShow(0), std::optional<bool>(true)) << "an entry changed";
    EXPECT_EQ(exporter.aboutToShow(0), std::optional<bool>(false)) << "nothing changed";
    EXPECT_EQ(exporter.aboutToShow(9999), std::nullopt);
}
