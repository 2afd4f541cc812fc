// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/widgets/UpDown.h"

#include "QtPrinters.h"

#include <QApplication>
#include <QKeyEvent>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// The frequency pair as the window has it: field (two characters) and up-down 1..60.
struct FrequencyPair
{
    FrequencyPair()
    {
        field->setObjectName("field");
        field->setMaxLength(2);
        upDown->setMin(1);
        upDown->setMax(60);
        upDown->setPosition(10);
        // The range, position and field are set before the signal is connected, so this setup
        // leaves nothing in the record.
        upDown->Associate(field);
        // The field is read while the signal is being delivered, so an entry such as "59@59" shows
        // that the field already held the new number by then.
        QObject::connect(upDown, &nuv::UpDown::PositionChanged, [this](int position) {
            written << field->text() + "@" + QString::number(position);
        });
    }

    // The key goes to the field, not to the up-down, as it would when the user types there.
    void press(Qt::Key key, const QString& text = {})
    {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(field, &event);
    }

    // Tells the two buttons apart by their arrow type, so the test needs no access to the
    // up-down's members.
    void clickArrow(int direction)
    {
        const auto buttons = upDown->findChildren<QToolButton*>();
        for (QToolButton* button : buttons) {
            if (button->arrowType() == (direction > 0 ? Qt::UpArrow : Qt::DownArrow))
                button->click();
        }
    }

    QWidget page;
    QLineEdit* field = new QLineEdit(&page);
    nuv::UpDown* upDown = new nuv::UpDown(&page);
    QStringList written; // field text and position at each change
};

// One run of equal steps and the changes expected from it. The list is shorter than the step count
// when a limit is reached.
struct StepCase
{
    const char* name;
    int start;
    int direction;
    int steps;
    bool wrap;
    QStringList written;
};

// In the first row four steps up from 58 give 59 and 60; the other two steps must report nothing.
const StepCase stepCases[] = {
    {"UpStopsAt60", 58, +1, 4, false, {"59@59", "60@60"}},
    {"DownStopsAt1", 3, -1, 4, false, {"2@2", "1@1"}},
    {"UpFromTheMiddle", 10, +1, 1, false, {"11@11"}},
    {"WrapGoesRoundAtTheTop", 60, +1, 1, true, {"1@1"}},
    {"WrapGoesRoundAtTheBottom", 1, -1, 1, true, {"60@60"}},
};

void PrintTo(const StepCase& c, std::ostream* out)
{
    *out << c.name;
}

// Pairs each row with a flag for arrow keys or buttons, so both ways of stepping must give the
// same record.
class UpDownSteps : public ::testing::TestWithParam<std::tuple<StepCase, bool>>
{
};

TEST_P(UpDownSteps, EachStepWritesThePositionIntoTheFieldUntilALimit)
{
    const auto& [row, byArrowKeys] = GetParam();
    FrequencyPair pair;
    pair.upDown->setWrap(row.wrap);
    pair.upDown->setPosition(row.start);
    // Moving to the start position can itself report a change, which is not part of the steps.
    pair.written.clear();
    for (int i = 0; i < row.steps; ++i) {
        if (byArrowKeys)
            pair.press(row.direction > 0 ? Qt::Key_Up : Qt::Key_Down);
        else
            pair.clickArrow(row.direction);
    }
    EXPECT_EQ(pair.written, row.written);
    // The part before the @ is the field text of the last change: "60@60" gives "60".
    const QString last = row.written.last();
    EXPECT_EQ(pair.field->text(), last.left(last.indexOf('@')));
}

INSTANTIATE_TEST_SUITE_P(Cases, UpDownSteps,
                         ::testing::Combine(::testing::ValuesIn(stepCases), ::testing::Bool()),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) ? "ByArrowKeys" : "ByButtons");
                         });

TEST(UpDown, FieldTakesAnyTwoCharactersAndStepsFromThePositionAfterwards)
{
    FrequencyPair pair;
    pair.field->clear();
    // The field's maximum length of two drops the "c". Typing leaves the position at 10, so the Up
    // key below writes 11 whatever the text says.
    for (const char* typed : {"a", "b", "c"})
        pair.press(Qt::Key_A, QString::fromLatin1(typed));
    EXPECT_EQ(pair.field->text(), "ab");
    EXPECT_EQ(pair.upDown->Position(), 10);
    EXPECT_TRUE(pair.written.isEmpty());

    pair.press(Qt::Key_Up);
    EXPECT_EQ(pair.field->text(), "11");
}

TEST(UpDown, AtALimitATypedTextStaysAsTyped)
{
    FrequencyPair pair;
    pair.upDown->setPosition(60);
    pair.field->setText("x");
    // The position is already 60 and wrapping has not been turned on, so the step changes nothing
    // and must not overwrite the "x".
    pair.press(Qt::Key_Up);
    EXPECT_EQ(pair.field->text(), "x");
    EXPECT_EQ(pair.upDown->Position(), 60);
}

TEST(UpDown, SettingThePositionKeepsItInRangeAndWritesTheField)
{
    FrequencyPair pair;
    const struct
    {
        int set;
        int expected;
    } cases[] = {{0, 1}, {61, 60}, {-5, 1}, {33, 33}};
    for (const auto& row : cases) {
        // A text that no position produces, so the check below passes only if the field was really
        // written.
        pair.field->setText("zz");
        pair.upDown->setPosition(row.set);
        EXPECT_EQ(pair.upDown->Position(), row.expected) << row.set;
        EXPECT_EQ(pair.field->text(), QString::number(row.expected)) << row.set;
    }
}

// A form may create the up-down before its field: the name is resolved at polish time.
TEST(UpDown, AssociateByNameFindsAFieldCreatedLater)
{
    QWidget page;
    auto* upDown = new nuv::UpDown(&page);
    upDown->setPosition(7);
    upDown->setAssociate("edtLater");
    auto* field = new QLineEdit(&page);
    field->setObjectName("edtLater");
    EXPECT_EQ(upDown->AssociatedField(), nullptr);
    // Polishes the widget without showing it. The field then takes the position set before it
    // existed.
    upDown->ensurePolished();
    EXPECT_EQ(upDown->AssociatedField(), field);
    EXPECT_EQ(field->text(), "7");
    EXPECT_EQ(upDown->AssociateName(), "edtLater");
}

} // namespace
