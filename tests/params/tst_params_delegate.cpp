// The value cell editors, edited through a tree view, the colour cell's drawing and the colour editor.
#include "cliche/ZorvClicheLineEdit.h"
#include "params/ColorWidget.h"
#include "params/ParamAcceptance.h"
#include "params/TextCheckValidator.h"
#include "driver/HandleExecutor.h"
#include "params/ParamsModel.h"
#include "params/ZorvParamsModelDelegate.h"
#include "support/ModalDriver.h"
#include "support/SimWorld.h"

#include <json/value.h>

#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QLabel>
#include <QRegExp>
#include <QSignalSpy>
#include <QTest>
#include <QTreeView>
#include <memory>

namespace {

// Parameter N sits at row N - 1 of this single section, and Row depends on that, so a new
// parameter goes at the end here and at the end of Row. Number 11 has the type "Int", which
// differs from "int" by its capital letter.
const char *const mapping = R"([{"section": "Все", "parameters": [
    {"number": 1, "name": "Без пределов", "type": "int"},
    {"number": 2, "name": "От -10", "type": "int", "min": -10},
    {"number": 3, "name": "IP", "type": "string", "validator": "IPv4"},
    {"number": 4, "name": "Буквы", "type": "string", "validator": "^[A-Z]{3}$"},
    {"number": 5, "name": "Маска", "type": "string", "mask": "99-99", "max_length": 5},
    {"number": 6, "name": "Клише", "type": "string", "is_cliche": true, "max_length": 5, "mask": "999",
     "validator": "IPv4", "can_alignment": 1},
    {"number": 7, "name": "Список", "type": "list", "values": [{"key": 1, "description": "Один"},
        {"key": 2, "description": "Два"}, {"key": 3, "description": "Три"}]},
    {"number": 8, "name": "Цвет", "type": "color"},
    {"number": 9, "name": "Флаг", "type": "bool"},
    {"number": 10, "name": "Закрыт", "type": "int"},
    {"number": 11, "name": "Без типа", "type": "Int"},
    {"number": 12, "name": "Текст", "type": "string"},
    {"number": 13, "name": "Осторожно", "type": "list", "on_change_warning": "Точно?", "values": [
        {"key": 1, "description": "Один"}, {"key": 2, "description": "Два"}]},
    {"number": 14, "name": "Отрицательное", "type": "int"},
    {"number": 15, "name": "Большое", "type": "int"},
    {"number": 16, "name": "Ниже предела", "type": "int", "min": 1, "max": 10},
    {"number": 17, "name": "Длиннее предела", "type": "string", "max_length": 3},
    {"number": 18, "name": "Не по маске", "type": "string", "mask": "99-99"},
    {"number": 19, "name": "Клише длиннее предела", "type": "string", "is_cliche": true, "max_length": 2},
    {"number": 20, "name": "Неверная проверка", "type": "string", "validator": "([A-Z"}
]}])";

// What the simulated device holds, keyed by parameter number. Number 10 has no value, and its row
// expects no editor. Some values break the limits in the mapping from the start: 15 holds 100000,
// 16 holds 0 under a minimum of 1, 17 holds six characters where three are allowed. The colour
// 16711680 is 0xFF0000, the pure red that the drawing tests look for.
const char *const settings = R"({"1": 100, "2": 0, "3": {"type": "string", "value": "10.0.0.1"},
    "4": {"type": "string", "value": "ABC"}, "5": {"type": "string", "value": "12-34"},
    "6": {"type": "string", "value": "abc"}, "7": 2, "8": {"type": "color", "value": 16711680},
    "9": {"type": "bool", "value": false}, "11": 4, "12": {"type": "string", "value": "x"}, "13": 1,
    "14": -5, "15": 100000, "16": 0, "17": {"type": "string", "value": "abcdef"},
    "18": {"type": "string", "value": "ab"}, "19": {"type": "string", "value": "abcd"},
    "20": {"type": "string", "value": "a"}})";

// Rows inside the section counted from 0, so an enumerator is the parameter's number less one:
// Color is 7 for number 8. The order has to follow the mapping.
enum Row { NoLimits, FromMinus10, Ip, Letters, Masked, Cliche, List, Color, Flag, Refused, Untyped, Text, Warned, Negative, Large, BelowMin,
    LongText, Unmasked, LongCliche, BrokenValidator };

// The two-string arg() fills both places in one pass, so a percent sign inside the mapping would
// not be taken for a place to fill with the settings.
QString deviceWorld()
{
    return QStringLiteral(R"({"mapping": %1, "devices": [{"model": 61, "name": "T", "serial": "1",
        "version": "1", "configuration": "1", "channel": {"port": 1, "usbDevicePath": ""},
        "settings": %2}]})")
        .arg(QString::fromUtf8(mapping), QString::fromUtf8(settings));
}

// Counts the pixels of a row of the image that `match` accepts.
template <typename Match>
int countInRow(const QImage &image, int y, Match match)
{
    int count = 0;
    for (int x = 0; x < image.width(); ++x)
        count += match(image.pixelColor(x, y)) ? 1 : 0;
    return count;
}

// The same for a column: x is fixed and y runs over the image's height.
template <typename Match>
int countInColumn(const QImage &image, int x, Match match)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        count += match(image.pixelColor(x, y)) ? 1 : 0;
    return count;
}

// Bounds rather than an exact colour. A pixel mixed half and half from red and white, about (255,
// 128, 128), fails the green and blue bounds, so a blended edge is not counted as fill.
bool isRed(const QColor &c)
{
    return c.red() > 200 && c.green() < 100 && c.blue() < 100;
}

// Each channel has to be 251 or more, so even a faint tint counts as something painted when the
// outline test counts the pixels that are not white.
bool isWhite(const QColor &c)
{
    return c.red() > 250 && c.green() > 250 && c.blue() > 250;
}

} // namespace

// Tests work on the world, model, view and delegate that init() builds anew. An editing test opens
// the editor through the view, types or picks, waits for the editor to go, then reads the value
// back from the model and, where it matters, whether the item counts as changed. The drawing tests
// bypass the view and paint through the delegate into an image.
class TestParamsDelegate : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this before each test function and again for each data row, so an edit made in
    // one row is not seen by the next.
    void init();
    void cleanup();

    void editor_perType_data();
    void editor_perType();
    void int_limits_data();
    void int_limits();
    void int_untouchedValueOutsideTheLimitsStays_data();
    void int_untouchedValueOutsideTheLimitsStays();
    void string_untouchedTextStays_data();
    void string_untouchedTextStays();
    void string_untouchedUnfitTextClosesOnEnter_data();
    void string_untouchedUnfitTextClosesOnEnter();
    void string_ipv4Validator_data();
    void string_ipv4Validator();
    void string_ipv4ThroughTheView();
    void string_otherValidatorIsThePattern();
    void string_maskAndMaxLength();
    void string_validatorGoesWithItsEditor();
    void string_brokenValidatorRefusesNamingThePattern();
    void cliche_ignoresMaskAndValidatorKeepsMaxLength();
    void list_pickEndsEditingAtOnce();
    void list_settingUpCommitsNothing();
    void list_pickAsksTheWarning_data();
    void list_pickAsksTheWarning();
    void color_cancelKeepsTheColour();
    void color_acceptStoresTheColour();
    void bool_noEditorAndCheckBoxToggles();
    void geometry_editorCoversTheCell();
    void size_rowIsSixPixelsTaller();
    void paint_circleFillsTheRowLessFour();
    void paint_outlineInTheWindowColour();
    void paint_selectedCellShowsHighlight();
    void paint_otherCellsTheStandardWay();

    void colorWidget_opensItsDialog();
    void colorWidget_answers_data();
    void colorWidget_answers();

private:
    // Column 1 holds the value, column 0 the name; the parent is the first top-level row, the
    // mapping's single section.
    QModelIndex cell(Row row) const { return m_model->index(row, 1, m_model->index(0, 0)); }
    // Returns null when the view opened no editor, which some tests expect, so callers check the
    // result or the cast made from it.
    QWidget *startEditing(Row row);
    // Returns false when the editor is still open after two seconds, as when the value is refused.
    bool commitWithEnter(QWidget *editor, Row row);
    QImage renderCell(const QModelIndex &index, QStyle::State state, const QColor &window);

    // Members are destroyed in reverse order: the view, then the executor, then the world. Both
    // others work on what the world provides, so it has to be declared first.
    std::unique_ptr<SimWorld> m_sim;
    std::unique_ptr<HandleExecutor> m_executor;
    std::unique_ptr<QTreeView> m_view;
    // The model and the delegate are children of m_view and are deleted with it, hence the plain
    // pointers.
    ParamsModel *m_model = nullptr;
    ZorvParamsModelDelegate *m_delegate = nullptr;
};

// The steps build on one another: the handle is opened before the mapping is read through it, and
// the executor exists before the model that is given a reference to it.
void TestParamsDelegate::init()
{
    m_sim = std::make_unique<SimWorld>(deviceWorld());
    QVERIFY(libzorv_open(m_sim->handle()) == 0);
    m_view = std::make_unique<QTreeView>();
    m_executor = std::make_unique<HandleExecutor>(m_sim->handle());
    // A view does not take ownership of its model or delegate, so the view is passed as their
    // parent to have m_view.reset() delete both.
    m_model = new ParamsModel(readParametersMapping(m_sim->handle()), *m_executor, m_view.get());
    m_delegate = new ZorvParamsModelDelegate(m_view.get());
    m_view->setModel(m_model);
    m_view->setItemDelegate(m_delegate);
    m_view->resize(600, 500);
    // A cell inside a collapsed section has an empty visualRect(), and the geometry, row height
    // and check box tests depend on real ones.
    m_view->expandAll();
    m_view->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
    // Every value read before the test edits it, as once the user has seen every row.
    QTRY_VERIFY(!m_model->isBusy());
    // Goes by the model's own row count, so rows that never get an editor, such as Refused, are
    // read as well.
    QVector<ParamsModelItem *> items;
    for (int row = 0; row < m_model->rowCount(m_model->index(0, 0)); ++row)
        items << m_model->itemFor(cell(Row(row)));
    m_model->readNow(items);
}

// Takes things down in the reverse order of init(): the view goes first with the model, which was
// given the executor, and the world goes last because the executor was built on its handle.
void TestParamsDelegate::cleanup()
{
    m_view.reset();
    m_model = nullptr;
    m_executor.reset();
    m_sim.reset();
    // Objects left to deleteLater() would otherwise wait for an event loop, and a window among
    // them would still be there for the check of visible windows below.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // A modal action that has not run means that a window the test counted on never appeared, and
    // that fails the test here.
    QVERIFY(ModalDriver::allActionsRun());
    ModalDriver::clearActions();
    QCOMPARE(ModalDriver::visibleTopLevels(), QStringList());
}

// indexWidget() also returns the editor that the view has open for an index, so a null result
// means that editing did not start.
QWidget *TestParamsDelegate::startEditing(Row row)
{
    m_view->setCurrentIndex(cell(row));
    m_view->edit(cell(row));
    return m_view->indexWidget(cell(row));
}

// Enter commits and closes the editor once the view's event loop has run.
bool TestParamsDelegate::commitWithEnter(QWidget *editor, Row row)
{
    QTest::keyClick(editor, Qt::Key_Enter);
    // The cell is looked up afresh at each poll, so no index is kept across a commit that changes
    // the model.
    return QTest::qWaitFor([this, row] { return !m_view->indexWidget(cell(row)); }, 2000);
}

// An empty class name stands for a row that must get no editor.
void TestParamsDelegate::editor_perType_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("editorClass");
    QTest::newRow("int") << int(NoLimits) << QStringLiteral("QDoubleSpinBox");
    QTest::newRow("string") << int(Text) << QStringLiteral("QLineEdit");
    QTest::newRow("cliche") << int(Cliche) << QStringLiteral("ZorvClicheLineEdit");
    QTest::newRow("list") << int(List) << QStringLiteral("QComboBox");
    QTest::newRow("color") << int(Color) << QStringLiteral("ColorWidget");
    // The type "Int" is edited like "int", by a spin box.
    QTest::newRow("untyped edits as int") << int(Untyped) << QStringLiteral("QDoubleSpinBox");
    QTest::newRow("bool has none") << int(Flag) << QString();
    QTest::newRow("refused read has none") << int(Refused) << QString();
}

// A row without an editor is checked twice, through the view and at the delegate itself. The view
// also refuses on its own account an item that is not flagged editable, so a null from the view
// alone would say nothing about the delegate.
void TestParamsDelegate::editor_perType()
{
    QFETCH(int, row);
    QFETCH(QString, editorClass);
    QWidget *editor = startEditing(static_cast<Row>(row));
    if (editorClass.isEmpty()) {
        QVERIFY(!editor);
        QVERIFY(!m_delegate->createEditor(m_view->viewport(), QStyleOptionViewItem(), cell(static_cast<Row>(row))));
        return;
    }
    QVERIFY(editor);
    // The exact class is compared because a cast would be too lenient: the cliche editor passes as
    // a QLineEdit too, and the two rows could not be told apart.
    QCOMPARE(QString::fromLatin1(editor->metaObject()->className()), editorClass);
    // The colour editor brings a dialog with it; rejecting the dialog ends that editing before the
    // test goes on.
    if (auto *dialog = editor->findChild<QColorDialog *>())
        dialog->reject();
    // Sections have no editor either.
    QVERIFY(!m_delegate->createEditor(m_view->viewport(), QStyleOptionViewItem(), m_model->index(0, 1)));
}

// The row's starting value matters when typing is refused: NoLimits holds 100 and FromMinus10
// holds 0.
void TestParamsDelegate::int_limits_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("committed");
    QTest::addColumn<double>("minimum");
    QTest::newRow("no limits: top") << int(NoLimits) << QStringLiteral("65535") << 65535 << 0.0;
    // 6553 is within the range but 65536 is above 65535, so the last digit is refused and 6553 is
    // what gets committed.
    QTest::newRow("no limits: beyond the top") << int(NoLimits) << QStringLiteral("65536") << 6553 << 0.0;
    // The result is the 100 that the device held, not 5: the digit after the minus sign must not
    // be taken for a number of its own.
    QTest::newRow("no limits: a negative number keeps the value") << int(NoLimits) << QStringLiteral("-5") << 100 << 0.0;
    // The result is 7, so the part after the point is neither joined on as 75 nor rounded up to 8.
    QTest::newRow("no limits: no fraction") << int(NoLimits) << QStringLiteral("7.5") << 7 << 0.0;
    QTest::newRow("min -10: bottom") << int(FromMinus10) << QStringLiteral("-10") << -10 << -10.0;
    // A mapping that gives only a minimum leaves the top at 65535.
    QTest::newRow("min -10: top stays") << int(FromMinus10) << QStringLiteral("65535") << 65535 << -10.0;
}

// Checks the range set on the spin box first, then what typing into it really commits, since the
// range alone does not show how refused characters are treated.
void TestParamsDelegate::int_limits()
{
    QFETCH(int, row);
    QFETCH(QString, typed);
    QFETCH(int, committed);
    QFETCH(double, minimum);
    auto *spin = qobject_cast<QDoubleSpinBox *>(startEditing(static_cast<Row>(row)));
    QVERIFY(spin);
    QCOMPARE(spin->decimals(), 0);
    QCOMPARE(spin->singleStep(), 1.0);
    QCOMPARE(spin->minimum(), minimum);
    QCOMPARE(spin->maximum(), 65535.0);

    // Selects the whole number so that the typed keys replace it; otherwise they would be added to
    // the 100 or 0 already there.
    QTest::keyClick(spin, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(spin, typed);
    QVERIFY(commitWithEnter(spin, static_cast<Row>(row)));
    QCOMPARE(cell(static_cast<Row>(row)).data().toInt(), committed);
}

// The first three rows hold a number outside the editor's limits, each in a different way; the
// last is the ordinary case for comparison.
void TestParamsDelegate::int_untouchedValueOutsideTheLimitsStays_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("value");
    QTest::newRow("below 0 without limits") << int(Negative) << -5;
    QTest::newRow("above 65535 without limits") << int(Large) << 100000;
    QTest::newRow("below the mapping's min") << int(BelowMin) << 0;
    QTest::newRow("within the limits") << int(NoLimits) << 100;
}

// Passing through a cell opens its editor; leaving it untouched must not change what the device
// holds, even where the device holds a number that the editor would not let the user type.
void TestParamsDelegate::int_untouchedValueOutsideTheLimitsStays()
{
    QFETCH(int, row);
    QFETCH(int, value);
    auto *spin = qobject_cast<QDoubleSpinBox *>(startEditing(static_cast<Row>(row)));
    QVERIFY(spin);
    // A spin box clamps what setValue() gives it to its range, which would turn -5 into 0.
    // Equality here shows that the editor presents the device's number as it is.
    QCOMPARE(spin->value(), double(value));
    QVERIFY(commitWithEnter(spin, static_cast<Row>(row)));
    QCOMPARE(cell(static_cast<Row>(row)).data().toInt(), value);
    // An equal value is not enough: the item must not count as changed either.
    QVERIFY(!m_model->itemFor(cell(static_cast<Row>(row)))->changed());
}

// The limits broken here are a max_length of 3 against six characters, the mask 99-99 against
// letters, and a max_length of 2 against four characters in a cliche.
void TestParamsDelegate::string_untouchedTextStays_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("text");
    QTest::newRow("longer than max_length") << int(LongText) << QStringLiteral("abcdef");
    QTest::newRow("not fitting the mask") << int(Unmasked) << QStringLiteral("ab");
    QTest::newRow("cliche longer than max_length") << int(LongCliche) << QStringLiteral("abcd");
    QTest::newRow("fitting text") << int(Text) << QStringLiteral("x");
}

// Likewise a text that the editor shows cut or reshaped by its limits stays as the device holds it
// while the user leaves the editor as it was.
void TestParamsDelegate::string_untouchedTextStays()
{
    QFETCH(int, row);
    QFETCH(QString, text);
    auto *edit = qobject_cast<QLineEdit *>(startEditing(static_cast<Row>(row)));
    QVERIFY(edit);
    // Leaving the cell commits whatever the editor holds, acceptable to its mask or not.
    m_view->setFocus();
    QVERIFY(QTest::qWaitFor([this, row] { return !m_view->indexWidget(cell(static_cast<Row>(row))); }, 2000));
    // A line edit limited to three characters can hold just "abc" of "abcdef", so finding the full
    // text here shows that the cut text was not written back.
    QCOMPARE(cell(static_cast<Row>(row)).data().toString(), text);
    QVERIFY(!m_model->itemFor(cell(static_cast<Row>(row)))->changed());
}

// Both editors hold a text they cannot accept, one because of its mask and one because of its
// pattern.
void TestParamsDelegate::string_untouchedUnfitTextClosesOnEnter_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("text");
    QTest::newRow("not fitting the mask") << int(Unmasked) << QStringLiteral("ab");
    QTest::newRow("under a pattern that does not compile") << int(BrokenValidator) << QStringLiteral("a");
}

// The device's own value that the editor could not take is no refusal of the user's: Enter on the
// untouched editor closes it without a word and stores nothing.
void TestParamsDelegate::string_untouchedUnfitTextClosesOnEnter()
{
    QFETCH(int, row);
    QFETCH(QString, text);
    auto *edit = qobject_cast<QLineEdit *>(startEditing(static_cast<Row>(row)));
    QVERIFY(edit);
    // Makes sure of the premise: if the editor accepted the text, closing on Enter would prove
    // nothing about unfit values.
    QVERIFY(!edit->hasAcceptableInput());
    QVERIFY(commitWithEnter(edit, static_cast<Row>(row)));
    // The refusal notice is found by its object name, the same one that the broken pattern test
    // expects to see once the user has typed something.
    QVERIFY(!m_view->viewport()->findChild<QLabel *>(QStringLiteral("lblValueRefused")));
    QCOMPARE(cell(static_cast<Row>(row)).data().toString(), text);
    QVERIFY(!m_model->itemFor(cell(static_cast<Row>(row)))->changed());
}

// Invalid keeps a character from being typed at all, while Intermediate lets typing go on but is
// not yet a finished address.
void TestParamsDelegate::string_ipv4Validator_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("state");
    QTest::newRow("192.168.0.1") << QStringLiteral("192.168.0.1") << int(QValidator::Acceptable);
    QTest::newRow("255.255.255.255") << QStringLiteral("255.255.255.255") << int(QValidator::Acceptable);
    QTest::newRow("0.0.0.0") << QStringLiteral("0.0.0.0") << int(QValidator::Acceptable);
    QTest::newRow("256.1.1.1") << QStringLiteral("256.1.1.1") << int(QValidator::Invalid);
    QTest::newRow("five groups") << QStringLiteral("1.2.3.4.5") << int(QValidator::Invalid);
    // In a pattern a bare dot matches any character, so an address pattern with unescaped dots
    // would let this text through.
    QTest::newRow("any character for a dot") << QStringLiteral("1x2x3x4") << int(QValidator::Invalid);
    // A begun address must not be Invalid, or nobody could type one from its first character on.
    QTest::newRow("begun") << QStringLiteral("192.168.") << int(QValidator::Intermediate);
}

void TestParamsDelegate::string_ipv4Validator()
{
    QFETCH(QString, text);
    QFETCH(int, state);
    auto *edit = qobject_cast<QLineEdit *>(startEditing(Ip));
    QVERIFY(edit);
    QVERIFY(edit->validator());
    // validate() takes the cursor position by reference, so it needs a variable even though the
    // test does not look at it afterwards.
    int position = 0;
    QCOMPARE(int(edit->validator()->validate(text, position)), state);
}

// Goes through typing, committing and the model, where the table test above asks the validator
// alone.
void TestParamsDelegate::string_ipv4ThroughTheView()
{
    auto *edit = qobject_cast<QLineEdit *>(startEditing(Ip));
    edit->clear();
    QTest::keyClicks(edit, QStringLiteral("192.168.0.1"));
    QVERIFY(commitWithEnter(edit, Ip));
    QCOMPARE(cell(Ip).data().toString(), QStringLiteral("192.168.0.1"));

    edit = qobject_cast<QLineEdit *>(startEditing(Ip));
    edit->clear();
    QTest::keyClicks(edit, QStringLiteral("256.1.1.1"));
    // At least one key has to be refused on the way. Which characters remain is left open; the
    // test rules out just the address as typed, in the editor and then in the cell.
    QVERIFY(edit->text() != QStringLiteral("256.1.1.1"));
    QVERIFY(commitWithEnter(edit, Ip));
    QVERIFY(cell(Ip).data().toString() != QStringLiteral("256.1.1.1"));
}

// Checks the pattern as it was handed over, with its syntax and case sensitivity, and then its
// effect on typing.
void TestParamsDelegate::string_otherValidatorIsThePattern()
{
    auto *edit = qobject_cast<QLineEdit *>(startEditing(Letters));
    auto *validator = dynamic_cast<const TextCheckValidator *>(edit->validator());
    QVERIFY(validator);
    QCOMPARE(validator->check().expression.pattern(), QStringLiteral("^[A-Z]{3}$"));
    QCOMPARE(validator->check().expression.patternSyntax(), QRegExp::RegExp);
    QCOMPARE(validator->check().expression.caseSensitivity(), Qt::CaseSensitive);
    edit->clear();
    // The small x does not fit [A-Z] and is refused, Y, Z and W fill the three places, and Q would
    // be a fourth, so "YZW" remains.
    QTest::keyClicks(edit, QStringLiteral("xYZWQ"));
    QCOMPARE(edit->text(), QStringLiteral("YZW"));
    QVERIFY(commitWithEnter(edit, Letters));
    QCOMPARE(cell(Letters).data().toString(), QStringLiteral("YZW"));
}

void TestParamsDelegate::string_maskAndMaxLength()
{
    auto *edit = qobject_cast<QLineEdit *>(startEditing(Masked));
    QCOMPARE(edit->text(), QStringLiteral("12-34"));
    // The mask's dash counts towards the length: "12-34" is exactly five characters.
    QCOMPARE(edit->maxLength(), 5);
    edit->selectAll();
    // Moving the cursor drops the selection and puts typing at the first place. Under a mask the
    // digits overwrite and step over the dash, so 5678 turns "12-34" into "56-78".
    edit->setCursorPosition(0);
    QTest::keyClicks(edit, QStringLiteral("5678"));
    QVERIFY(commitWithEnter(edit, Masked));
    QCOMPARE(cell(Masked).data().toString(), QStringLiteral("56-78"));
}

// Opens and leaves the same editor three times to show that validators do not pile up over
// repeated editing.
void TestParamsDelegate::string_validatorGoesWithItsEditor()
{
    // A QPointer becomes null when its object is deleted, which is how the test sees the validator
    // go.
    QPointer<const QValidator> validator;
    for (int i = 0; i < 3; ++i) {
        auto *edit = qobject_cast<QLineEdit *>(startEditing(Ip));
        validator = edit->validator();
        QVERIFY(validator);
        QTest::keyClick(edit, Qt::Key_Escape);
        // The closed editor is deleted through deleteLater(), so that deletion is forced here;
        // without it the validator could still exist at the next check.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!validator);
    }
    // Looks for validators under the viewport as a whole, not just the last one followed by the
    // pointer.
    QVERIFY(m_view->viewport()->findChildren<QValidator *>().isEmpty());
}

namespace {

// Kept outside any object because a Qt message handler is a plain function and has no way to be
// given a place to write to.
QStringList warnings;

// Debug and info messages are dropped; warnings and anything graver are kept. Nothing is passed on
// to the previous handler, so these messages are not printed while this one is installed.
void keepWarning(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    if (type != QtDebugMsg && type != QtInfoMsg)
        warnings << text;
}

// Keeps what Qt warns while it lives, also when a check ends the test early.
struct KeptWarnings {
    // Installing returns the handler in force until now, which the destructor puts back. The list
    // is emptied so that it holds nothing from an earlier use.
    KeptWarnings() : previous(qInstallMessageHandler(keepWarning)) { warnings.clear(); }
    ~KeptWarnings() { qInstallMessageHandler(previous); }
    QtMessageHandler previous;
};

} // namespace

// A pattern from the mapping that does not compile refuses every value, saying which pattern it
// is, in the editor as on import; and Qt warns nothing while the user types.
void TestParamsDelegate::string_brokenValidatorRefusesNamingThePattern()
{
    // Comes before the editor is opened, so warnings from setting up the pattern are caught along
    // with those from typing.
    const KeptWarnings kept;
    auto *edit = qobject_cast<QLineEdit *>(startEditing(BrokenValidator));
    QVERIFY(edit);
    edit->clear();
    QTest::keyClicks(edit, QStringLiteral("xyz"));
    // The characters themselves are taken; the refusal comes with Enter, where it can be
    // explained, and not as keys that seem dead.
    QCOMPARE(edit->text(), QStringLiteral("xyz"));
    QTest::keyClick(edit, Qt::Key_Enter);
    // Closing an editor on Enter goes through the event loop, so without this wait the editor
    // would look open even if it were about to close.
    QTest::qWait(20);
    QCOMPARE(m_view->indexWidget(cell(BrokenValidator)), edit);
    auto *notice = m_view->viewport()->findChild<QLabel *>(QStringLiteral("lblValueRefused"));
    QVERIFY(notice);
    QVERIFY(notice->isVisible());
    // The notice has to quote the pattern as the mapping has it, "([A-Z" with its quotation marks.
    QVERIFY2(notice->text().contains(QStringLiteral("\"([A-Z\"")), qPrintable(notice->text()));
    QTest::keyClick(edit, Qt::Key_Escape);
    QTRY_VERIFY(!m_view->indexWidget(cell(BrokenValidator)));
    QCOMPARE(cell(BrokenValidator).data().toString(), QStringLiteral("a"));

    const ParamsModelItem *item = m_model->itemFor(cell(BrokenValidator));
    // Import takes another path, through acceptFileValue(), and must refuse the value with the
    // same quoted pattern.
    const Acceptance imported = acceptFileValue(*item, Json::Value("q"));
    QVERIFY(!imported.accepted());
    QVERIFY2(imported.refusal.contains(QStringLiteral("\"([A-Z\"")), qPrintable(imported.refusal));
    // Comes last so that it covers opening, typing, Enter and the import check together.
    QCOMPARE(warnings, QStringList());
}

// The Cliche parameter has both a mask and a validator in the mapping, and the cliche editor must
// take up neither; just max_length still applies.
void TestParamsDelegate::cliche_ignoresMaskAndValidatorKeepsMaxLength()
{
    auto *edit = qobject_cast<ZorvClicheLineEdit *>(startEditing(Cliche));
    QVERIFY(edit);
    QVERIFY(!edit->validator());
    QVERIFY(edit->inputMask().isEmpty());
    QCOMPARE(edit->maxLength(), 5);
    // Neither the mask's digits nor an address are asked for; five characters at most.
    edit->clear();
    QTest::keyClicks(edit, QStringLiteral("xy"));
    edit->insert(QStringLiteral("⇌"));
    // Two letters, the arrow and four more letters make seven characters for five places, so "vu"
    // falls off and "xy⇌zw" remains.
    QTest::keyClicks(edit, QStringLiteral("zwvu"));
    QVERIFY(commitWithEnter(edit, Cliche));
    QCOMPARE(cell(Cliche).data().toString(), QStringLiteral("xy⇌zw"));
}

// A pick in the list is a finished edit: the value is stored and the editor closed without Enter.
void TestParamsDelegate::list_pickEndsEditingAtOnce()
{
    auto *combo = qobject_cast<QComboBox *>(startEditing(List));
    QVERIFY(combo);
    QCOMPARE(combo->count(), 3);
    QCOMPARE(combo->itemText(0), QStringLiteral("Один"));
    // Entries carry the mapping's key as their data, so the third entry holds 3.
    QCOMPARE(combo->itemData(2), QVariant(3));
    QCOMPARE(combo->currentText(), QStringLiteral("Два"));

    // On a closed combo box the Down key picks the next entry, here from key 2 to key 3. The check
    // after it does not wait, so the editor has to be gone by the time the key press returns.
    QTest::keyClick(combo, Qt::Key_Down);
    QVERIFY(!m_view->indexWidget(cell(List)));
    QCOMPARE(cell(List).data().toString(), QStringLiteral("Три"));
    // The cell shows the description, while this role gives the key behind it.
    QCOMPARE(cell(List).data(ListKeyRole).toInt(), 3);
    QVERIFY(m_model->itemFor(cell(List))->changed());
}

// Filling the list and selecting the current entry also change the combo box's index. Since a pick
// commits at once, those changes must not be taken for picks.
void TestParamsDelegate::list_settingUpCommitsNothing()
{
    // Both spies are in place before editing starts, because the signals in question would come
    // while the editor is being set up.
    QSignalSpy changes(m_model, &QAbstractItemModel::dataChanged);
    QSignalSpy commits(m_delegate, &QAbstractItemDelegate::commitData);
    auto *combo = qobject_cast<QComboBox *>(startEditing(List));
    QVERIFY(combo);
    QCOMPARE(m_view->indexWidget(cell(List)), combo);
    QVERIFY(commits.isEmpty());
    QVERIFY(changes.isEmpty());
    QVERIFY(!m_model->itemFor(cell(List))->changed());
    QTest::keyClick(combo, Qt::Key_Escape);
    QCOMPARE(cell(List).data().toString(), QStringLiteral("Два"));
}

// Warned starts at key 1, and Down picks key 2: Yes stores it, No leaves the cell at the first
// entry.
void TestParamsDelegate::list_pickAsksTheWarning_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("shown");
    QTest::newRow("yes") << QStringLiteral("Yes") << QStringLiteral("Два");
    QTest::newRow("no") << QStringLiteral("No") << QStringLiteral("Один");
}

void TestParamsDelegate::list_pickAsksTheWarning()
{
    QFETCH(QString, answer);
    QFETCH(QString, shown);
    auto *combo = qobject_cast<QComboBox *>(startEditing(Warned));
    QVERIFY(combo);
    ModalDriver::SeenBox seen;
    // Set before the key press because the question runs its own event loop inside it, and nothing
    // after keyClick() would run until it is answered.
    ModalDriver::whenModal(ModalDriver::recordAndClick(&seen, answer));
    QTest::keyClick(combo, Qt::Key_Down);
    QVERIFY(ModalDriver::allActionsRun());
    QCOMPARE(seen.text, QStringLiteral("Точно?"));
    QTRY_VERIFY(!m_view->indexWidget(cell(Warned)));
    QCOMPARE(cell(Warned).data().toString(), shown);
}

void TestParamsDelegate::color_cancelKeepsTheColour()
{
    QWidget *editor = startEditing(Color);
    auto *dialog = editor ? editor->findChild<QColorDialog *>() : nullptr;
    QVERIFY(dialog);
    QTRY_VERIFY(dialog->isVisible());
    // The stored 16711680 is 0xFF0000, so the dialog has to open on red 255 with no green or blue.
    QCOMPARE(dialog->currentColor(), QColor(255, 0, 0));
    // Moves the dialog to another colour first, so that rejecting it has something to throw away.
    dialog->setCurrentColor(QColor(0, 0, 255));
    dialog->reject();
    // The editor has to close with the dialog at once; the test does not wait for it.
    QVERIFY(!m_view->indexWidget(cell(Color)));
    QCOMPARE(cell(Color).data().toString(), QStringLiteral("R:255 G:0 B:0"));
    QVERIFY(!m_model->itemFor(cell(Color))->changed());
}

void TestParamsDelegate::color_acceptStoresTheColour()
{
    QWidget *editor = startEditing(Color);
    auto *dialog = editor ? editor->findChild<QColorDialog *>() : nullptr;
    QVERIFY(dialog);
    dialog->setCurrentColor(QColor(1, 2, 3));
    dialog->accept();
    QVERIFY(!m_view->indexWidget(cell(Color)));
    QCOMPARE(cell(Color).data().toString(), QStringLiteral("R:1 G:2 B:3"));
    // The edit role gives the colour as one number, red in the highest byte: 1 * 65536 + 2 * 256 +
    // 3 = 66051, which is 0x010203.
    QCOMPARE(cell(Color).data(Qt::EditRole).toLongLong(), 0x010203LL);
}

// A bool has no editor, so it is changed by clicking its box in the cell. The check states are
// Qt's: 0 is unchecked and 2 is checked.
void TestParamsDelegate::bool_noEditorAndCheckBoxToggles()
{
    const QModelIndex flag = cell(Flag);
    QVERIFY(!startEditing(Flag));
    QCOMPARE(flag.data(Qt::CheckStateRole), QVariant(0));

    // Rebuilds enough of the view's own option to ask the style where it draws the check box.
    // Without HasCheckIndicator the style would not reckon with a box.
    QStyleOptionViewItem option;
    option.initFrom(m_view->viewport());
    option.rect = m_view->visualRect(flag);
    option.features = QStyleOptionViewItem::HasCheckIndicator;
    const QRect box = m_view->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, m_view.get());
    QTest::mouseClick(m_view->viewport(), Qt::LeftButton, Qt::NoModifier, box.center());
    QCOMPARE(flag.data(Qt::CheckStateRole), QVariant(2));
    QVERIFY(m_model->itemFor(flag)->changed());
    QVERIFY(!m_view->indexWidget(flag));
    QTest::mouseClick(m_view->viewport(), Qt::LeftButton, Qt::NoModifier, box.center());
    QCOMPARE(flag.data(Qt::CheckStateRole), QVariant(0));
}

void TestParamsDelegate::geometry_editorCoversTheCell()
{
    QWidget *editor = startEditing(Text);
    QVERIFY(editor);
    // Both rectangles are in the viewport's coordinates, so they can be compared as they are.
    QCOMPARE(editor->geometry(), m_view->visualRect(cell(Text)));
}

void TestParamsDelegate::size_rowIsSixPixelsTaller()
{
    // A tree with the default delegate on the same model serves as the measure, so the six pixels
    // are checked whatever font and style are in use.
    QTreeView plain;
    plain.setModel(m_model);
    plain.resize(600, 500);
    plain.expandAll();
    for (Row row : {NoLimits, Text, Color, Flag}) {
        QCOMPARE(m_view->visualRect(cell(row)).height(), plain.visualRect(cell(row)).height() + 6);
        QStyleOptionViewItem option;
        option.initFrom(m_view.get());
        // Asks the delegate directly as well: the height is six more and the width stays the same.
        QCOMPARE(m_delegate->sizeHint(option, cell(row)),
            QStyledItemDelegate().sizeHint(option, cell(row)) + QSize(0, 6));
    }
}

// Paints one cell into a 100 by 26 image on white, so a pixel the delegate leaves alone reads as
// white. The window and highlight colours are fixed here to keep the pixel checks independent of
// the desktop's theme.
QImage TestParamsDelegate::renderCell(const QModelIndex &index, QStyle::State state, const QColor &window)
{
    QImage image(100, 26, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QStyleOptionViewItem option;
    option.initFrom(m_view.get());
    option.rect = QRect(0, 0, 100, 26);
    // Replaces the state taken from the view, so focus or hover there cannot affect the picture.
    option.state = state | QStyle::State_Enabled;
    option.palette.setColor(QPalette::Window, window);
    option.palette.setColor(QPalette::Highlight, QColor(0, 200, 0));
    m_delegate->paint(&painter, option, index);
    // The painter has to let go of the image before it is returned.
    painter.end();
    return image;
}

void TestParamsDelegate::paint_circleFillsTheRowLessFour()
{
    // With an invisible outline only the fill shows: 26 - 4 = 22 across, in both directions.
    const QImage image = renderCell(cell(Color), QStyle::State_None, Qt::transparent);
    // Row 13 and column 13 pass through the middle of a circle 22 across that starts 2 pixels from
    // the left and the top. One pixel of tolerance allows for blended edges.
    const int across = countInRow(image, 13, isRed);
    const int down = countInColumn(image, 13, isRed);
    QVERIFY2(qAbs(across - 22) <= 1, qPrintable(QString::number(across)));
    QVERIFY2(qAbs(down - 22) <= 1, qPrintable(QString::number(down)));
    // The circle reaches from 2 to 24, so 3 lies inside it while 1 and 25 lie outside.
    QVERIFY(isRed(image.pixelColor(3, 13)));
    QVERIFY(!isRed(image.pixelColor(1, 13)));
    QVERIFY(!isRed(image.pixelColor(25, 13)));
    // No text and nothing else in the rest of the cell.
    QCOMPARE(countInRow(image, 13, isWhite) + across + 2 >= 100, true);
    QVERIFY(isWhite(image.pixelColor(60, 13)));
}

void TestParamsDelegate::paint_outlineInTheWindowColour()
{
    const QImage image = renderCell(cell(Color), QStyle::State_None, QColor(0, 0, 255));
    // Looser than isRed(), because the thin outline may be blended with the fill on one side and
    // the white on the other.
    auto isBlue = [](const QColor &c) { return c.blue() > 120 && c.red() < 120 && c.green() < 120; };
    // The 2-pixel pen is centred on the circle: it reaches one pixel beyond it on each side.
    QVERIFY(isBlue(image.pixelColor(1, 13)) || isBlue(image.pixelColor(2, 13)));
    QVERIFY(isBlue(image.pixelColor(24, 13)) || isBlue(image.pixelColor(23, 13)));
    QVERIFY(isRed(image.pixelColor(13, 13)));
    // Fill and outline together: 22 across and one pixel more on each side make 24.
    const int painted = countInRow(image, 13, [](const QColor &c) { return !isWhite(c); });
    QVERIFY2(qAbs(painted - 24) <= 1, qPrintable(QString::number(painted)));
}

// The highlight has to fill the cell right into its corner at (99, 0) with the circle still drawn
// over it; the same cell unselected stays white there.
void TestParamsDelegate::paint_selectedCellShowsHighlight()
{
    auto isGreen = [](const QColor &c) { return c.green() > 150 && c.red() < 80 && c.blue() < 80; };
    const QImage selected = renderCell(cell(Color), QStyle::State_Selected, Qt::transparent);
    QVERIFY(isGreen(selected.pixelColor(60, 13)));
    QVERIFY(isGreen(selected.pixelColor(99, 0)));
    QVERIFY(isRed(selected.pixelColor(13, 13)));
    const QImage plain = renderCell(cell(Color), QStyle::State_None, Qt::transparent);
    QVERIFY(isWhite(plain.pixelColor(60, 13)));
}

void TestParamsDelegate::paint_otherCellsTheStandardWay()
{
    // The name of the colour parameter and a plain value are drawn as text, with no circle.
    for (const QModelIndex &index : {cell(Color).siblingAtColumn(0), cell(Text)}) {
        const QImage image = renderCell(index, QStyle::State_None, Qt::transparent);
        QCOMPARE(countInRow(image, 13, isRed), 0);
        // Dark pixels stand for drawn text, whatever the font; none at all would mean an empty
        // cell.
        int dark = 0;
        for (int y = 0; y < image.height(); ++y)
            dark += countInRow(image, y, [](const QColor &c) { return c.lightness() < 128; });
        QVERIFY(dark > 0);
    }
}

// The dialog is visible as soon as the widget is constructed, without a show(). Until setColor()
// the widget has no valid colour, and setting one also moves the dialog to it.
void TestParamsDelegate::colorWidget_opensItsDialog()
{
    ColorWidget widget;
    auto *dialog = widget.findChild<QColorDialog *>();
    QVERIFY(dialog);
    QVERIFY(dialog->isVisible());
    QVERIFY(!widget.color().isValid());
    QVERIFY(!dialog->testOption(QColorDialog::ShowAlphaChannel));
    QVERIFY(!dialog->testOption(QColorDialog::NoButtons));
    widget.setColor(QColor(10, 20, 30));
    QCOMPARE(dialog->currentColor(), QColor(10, 20, 30));
    dialog->reject();
}

void TestParamsDelegate::colorWidget_answers_data()
{
    QTest::addColumn<bool>("accept");
    QTest::addColumn<QColor>("result");
    QTest::newRow("accepted takes the dialog's colour") << true << QColor(40, 50, 60);
    QTest::newRow("rejected keeps the colour set") << false << QColor(10, 20, 30);
}

// The widget and its dialog are given different colours, so the result tells which of the two was
// kept.
void TestParamsDelegate::colorWidget_answers()
{
    QFETCH(bool, accept);
    QFETCH(QColor, result);
    ColorWidget widget;
    QSignalSpy finished(&widget, &ColorWidget::editingFinished);
    auto *dialog = widget.findChild<QColorDialog *>();
    widget.setColor(QColor(10, 20, 30));
    dialog->setCurrentColor(QColor(40, 50, 60));
    if (accept)
        dialog->accept();
    else
        dialog->reject();
    // Either answer ends the editing, and does so exactly once.
    QCOMPARE(finished.size(), 1);
    QCOMPARE(widget.color(), result);
}

QTEST_MAIN(TestParamsDelegate)
#include "tst_params_delegate.moc"
