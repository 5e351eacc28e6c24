// Reading parameter values from the device once, and writing the changed ones back.
#include "driver/HandleExecutor.h"
#include "params/ParamsModel.h"
#include "params/ParamsWriting.h"
#include "support/ModalDriver.h"
#include "support/SimWorld.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QTest>
#include <QWidget>
#include <climits>
#include <memory>

namespace {

// A world with one device on the channel that a new handle opens; `device` adds members
// (refusals, a failing commit) to the device.
QString deviceWorld(const QString &mapping, const QString &settings, const QString &device = QString())
{
    // The multi-argument arg() fills the three places in one pass, so a percent sign inside the
    // mapping or settings text is not taken for a place marker. The extra members bring their own
    // leading comma; with none given, nothing follows the settings and the JSON stays valid.
    return QStringLiteral(R"({"mapping": %1, "devices": [{"model": 61, "name": "T", "serial": "1",
        "version": "1", "configuration": "1", "channel": {"port": 1, "usbDevicePath": ""},
        "settings": %2 %3}]})")
        .arg(mapping, settings, device.isEmpty() ? QString() : QStringLiteral(", ") + device);
}

// The one parameter gets number 5 and sits at section 0, row 0. That matches the key "5" in
// oneSetting(), the default arguments of valueCell() and the worldSetting(5) checks, so the three
// must change together.
QString oneParameter(const QString &type, const QString &extra = QString())
{
    return QStringLiteral(R"([{"section": "Р", "parameters": [{"number": 5, "name": "П", "type": "%1" %2}]}])")
        .arg(type, extra.isEmpty() ? QString() : QStringLiteral(", ") + extra);
}

// The value goes into the JSON as it stands, so a string has to bring its own quotes. The type is
// the one the device stores, and may differ from the type the mapping declares for the parameter.
QString oneSetting(const QString &type, const QString &value)
{
    return QStringLiteral(R"({"5": {"type": "%1", "value": %2}})").arg(type, value);
}

// A device setting as the world holds it now.
QJsonValue worldSetting(int number)
{
    // Parsed anew on each call, so a check made after a save sees what the save left behind. Only
    // the first device is looked at.
    const QJsonObject world = QJsonDocument::fromJson(SimWorld::world().toUtf8()).object();
    const QJsonObject device = world.value(QStringLiteral("devices")).toArray().at(0).toObject();
    // Expects the setting as an object with a "value" member. A missing step on the way gives an
    // undefined value, for which toInt() returns 0, so checks are best made against numbers other
    // than 0.
    return device.value(QStringLiteral("settings")).toObject().value(QString::number(number)).toObject().value(
        QStringLiteral("value"));
}

// The trace lines of the handle, without the handle id and the result.
QStringList callsMade(const SimWorld &sim, const QString &function = QString())
{
    QStringList result;
    // Dropping the text up to the first space and from the first " -> " on leaves just the call,
    // such as "libzorv_set_param_int(65650, 5)". The lists can then be compared whole without
    // depending on the handle id.
    for (const QString &line : sim.calls(function))
        result << line.section(QLatin1Char(' '), 1).section(QStringLiteral(" -> "), 0, 0);
    return result;
}

// What a message box showed, copied out because the box is gone by the time the test compares. If
// no box was recorded the icon stays NoIcon and the texts stay empty, so the comparisons fail.
struct SeenQuestion {
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
};

// Wraps an answer so that the box is noted down before it is answered. The action keeps the bare
// pointer, so the SeenQuestion must live until the modal has been handled; in the tests both
// belong to the same function.
ModalDriver::Action record(SeenQuestion *seen, const ModalDriver::Action &answer)
{
    return [seen, answer](QWidget *modal) {
        // A modal that is not a message box leaves the record untouched but is still answered
        // below, so the test does not hang in it.
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            seen->title = box->windowTitle();
            seen->text = box->text();
            seen->icon = box->icon();
            seen->buttons = box->standardButtons();
        }
        // Last, because the answer closes the box whose properties are read above.
        answer(modal);
    };
}

// Each parameter's row is its number less one. Numbers 1 and 2 are local and 3 is not, which lets
// the tests tell the written parameters from those reported in localParameters.
const char *const threeWritable = R"([{"section": "Р", "parameters": [
    {"number": 1, "name": "Первый", "type": "int", "is_local": 1},
    {"number": 2, "name": "Второй", "type": "int", "is_local": 1},
    {"number": 3, "name": "Третий", "type": "int"}]}])";
// Each value is ten times the number, so a setting that kept its old value is easy to tell from
// the 11, 33 or 100 that the tests write.
const char *const threeSettings = R"({"1": {"type": "int", "value": 10}, "2": {"type": "int", "value": 20},
    "3": {"type": "int", "value": 30}})";

} // namespace

// Each test builds its own SimWorld, gets a model from openModel(), reads cells through
// valueCell() and saves with writeChanged(), then compares the trace and the world. The executor
// and the parent widget are the state they share, and openModel() renews both.
class TestParamsReadWrite : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    // QtTest pairs a slot with the one of the same name ending in _data and runs it once for each
    // row, so the two names must be kept alike.
    void read_intTruncatesTowardZero_data();
    void read_intTruncatesTowardZero();
    void read_boolCheckedOnlyForOne_data();
    void read_boolCheckedOnlyForOne();
    void read_textIsReadWhole_data();
    void read_textIsReadWhole();
    void read_colorIsUnsigned();
    void read_listKeyMissingShowsEmpty();
    void read_listLaterDuplicateKeyWins();
    void read_onlyOnce();
    void read_refusedStaysDisabledAndUnwritten();

    void write_perType_data();
    void write_perType();
    void write_onlyChangedParameters();
    void write_nothingChangedStillCommits();
    void write_refusedWriteQuestion_data();
    void write_refusedWriteQuestion();
    void write_commitFailureIsShownAndSavingAgainWritesAgain();
    void write_localParametersInWalkOrder();

private:
    // Opens the device, reads its mapping and returns a model parented to m_parent. Call it once
    // in a test, before valueCell() or writeChanged(): a second call replaces the parent and the
    // executor the first model was given.
    ParamsModel *openModel(SimWorld &sim);
    // The save's walk, as the dialog runs it, on the executor the model reads through.
    WriteResult writeChanged(ParamsModel *model) { return writeChangedParameters(model, *m_executor); }
    // The section and row count from 0 in mapping order; they are not parameter numbers.
    QModelIndex valueCell(ParamsModel *model, int section = 0, int row = 0) const;

    // Declared before m_parent, and so destroyed after it: a model still held by the parent goes
    // before the executor it reads through.
    std::unique_ptr<HandleExecutor> m_executor;
    std::unique_ptr<QWidget> m_parent;
};

ParamsModel *TestParamsReadWrite::openModel(SimWorld &sim)
{
    // Replaced before the executor, for the same reason: an old model must not outlast the
    // executor it was given.
    m_parent = std::make_unique<QWidget>();
    // QVERIFY leaves a function with a bare return, which one returning a pointer cannot use, so a
    // failure here ends the whole run.
    if (libzorv_open(sim.handle()) != 0)
        qFatal("the test device does not answer");
    m_executor = std::make_unique<HandleExecutor>(sim.handle());
    auto *model = new ParamsModel(readParametersMapping(sim.handle()), *m_executor, m_parent.get());
    // Opening the handle and reading the mapping leave calls of their own. Without this the tests
    // that compare the complete call list would find them in front.
    SimWorld::clearTrace();
    return model;
}

// Read before it is given, as a cell the view has shown.
QModelIndex TestParamsReadWrite::valueCell(ParamsModel *model, int section, int row) const
{
    // Values are in column 1, while parameters hang under the section's index in column 0.
    const QModelIndex cell = model->index(row, 1, model->index(section, 0));
    // Asking again for a parameter already read, or already refused, makes no further device call,
    // so the tests may call valueCell() as often as they like without upsetting their call counts.
    model->readNow({model->itemFor(cell)});
    return cell;
}

void TestParamsReadWrite::cleanup()
{
    // The model and whatever else belongs to the parent go first, so the check for visible windows
    // below sees only what a test really left open. By now the test's own SimWorld has gone out of
    // scope.
    m_parent.reset();
    QVERIFY(ModalDriver::allActionsRun());
    ModalDriver::clearActions();
    QCOMPARE(ModalDriver::visibleTopLevels(), QStringList());
}

// The negative row tells truncation from the other roundings: -3.7 gives -3, where both rounding
// down and rounding to nearest give -4. Values outside the int range stop at its ends instead of
// wrapping round.
void TestParamsReadWrite::read_intTruncatesTowardZero_data()
{
    QTest::addColumn<QString>("deviceValue");
    QTest::addColumn<int>("shown");
    QTest::newRow("12.9") << QStringLiteral("12.9") << 12;
    QTest::newRow("-3.7") << QStringLiteral("-3.7") << -3;
    QTest::newRow("whole") << QStringLiteral("65535") << 65535;
    QTest::newRow("beyond 32 bits") << QStringLiteral("1e12") << INT_MAX;
    QTest::newRow("below 32 bits") << QStringLiteral("-1e12") << INT_MIN;
}

void TestParamsReadWrite::read_intTruncatesTowardZero()
{
    QFETCH(QString, deviceValue);
    QFETCH(int, shown);
    // The mapping calls the parameter an int while the device holds a double, so the fraction
    // reaches the model and has to be cut there.
    SimWorld sim(deviceWorld(oneParameter(QStringLiteral("int")), oneSetting(QStringLiteral("double"), deviceValue)));
    ParamsModel *model = openModel(sim);
    QCOMPARE(valueCell(model).data(), QVariant(shown));
    // The whole exchange for one value: the parameter number goes into 65650, the device is asked,
    // and the value is fetched from 65651. An int parameter is fetched as a double, which is how
    // 12.9 and 1e12 can arrive at all.
    QCOMPARE(callsMade(sim), (QStringList{QStringLiteral("libzorv_set_param_int(65650, 5)"),
                                 QStringLiteral("libzorv_read_device_setting()"),
                                 QStringLiteral("libzorv_get_param_double(65651)")}));
}

// The check states are Qt's numbers, 2 for checked and 0 for unchecked. The answer column is what
// the driver call itself returned, so the rows for 2 and -1 show that the model, not the driver,
// treats them as unchecked.
void TestParamsReadWrite::read_boolCheckedOnlyForOne_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<int>("checkState");
    QTest::addColumn<QString>("answer");
    QTest::newRow("true") << oneSetting(QStringLiteral("bool"), QStringLiteral("true")) << 2 << QStringLiteral("1");
    QTest::newRow("false") << oneSetting(QStringLiteral("bool"), QStringLiteral("false")) << 0 << QStringLiteral("0");
    QTest::newRow("one") << oneSetting(QStringLiteral("int"), QStringLiteral("1")) << 2 << QStringLiteral("1");
    QTest::newRow("two") << oneSetting(QStringLiteral("bool"), QStringLiteral("2")) << 0 << QStringLiteral("2");
    QTest::newRow("minus one") << oneSetting(QStringLiteral("bool"), QStringLiteral("-1")) << 0 << QStringLiteral("-1");
}

void TestParamsReadWrite::read_boolCheckedOnlyForOne()
{
    QFETCH(QString, setting);
    QFETCH(int, checkState);
    SimWorld sim(deviceWorld(oneParameter(QStringLiteral("bool")), setting));
    ParamsModel *model = openModel(sim);
    QCOMPARE(valueCell(model).data(Qt::CheckStateRole), QVariant(checkState));
    // Nothing has been edited, so the initial value equals the state just shown, in the same 2 or
    // 0 form and not as the driver's 1 or 0.
    QCOMPARE(valueCell(model).data(InitialValueRole), QVariant(checkState));
    // Two valueCell() calls were made above, yet one fetch is expected. The size check also guards
    // the at(0) below.
    const QStringList reads = sim.calls(QStringLiteral("libzorv_get_param_bool"));
    QCOMPARE(reads.size(), 1);
    QFETCH(QString, answer);
    QVERIFY2(reads.at(0).endsWith(QStringLiteral(" -> ") + answer), qPrintable(reads.at(0)));
}

// The rows stand on both sides of the first buffer's limit of 64: 63 characters fit with one place
// to spare, 64 need a second call. The text is Cyrillic, so the limit is counted in characters,
// not UTF-8 bytes.
void TestParamsReadWrite::read_textIsReadWhole_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("calls");
    QTest::newRow("short") << 10 << 1;
    QTest::newRow("63 characters fill the first buffer") << 63 << 1;
    QTest::newRow("64 characters") << 64 << 2;
    QTest::newRow("100 characters") << 100 << 2;
}

void TestParamsReadWrite::read_textIsReadWhole()
{
    QFETCH(int, length);
    QFETCH(int, calls);
    QString text;
    // Runs through the 32 letters from "а" to "я" and begins again, so 100 characters make three
    // full rounds and four letters. A text cut short or joined wrongly would not compare equal.
    for (int i = 0; i < length; ++i)
        text += QChar(u'а' + i % 32);
    SimWorld sim(deviceWorld(oneParameter(QStringLiteral("string")),
        oneSetting(QStringLiteral("string"), QLatin1Char('"') + text + QLatin1Char('"'))));
    ParamsModel *model = openModel(sim);
    QCOMPARE(valueCell(model).data().toString(), text);

    const QStringList reads = sim.calls(QStringLiteral("libzorv_get_param_str"));
    QCOMPARE(reads.size(), calls);
    QVERIFY(reads.at(0).contains(QStringLiteral("(65651, 64)")));
    // A first call with too small a buffer returns the size needed, and that result is read from
    // the trace rather than worked out here.
    if (calls == 2) {
        // The second buffer is exactly as large as the driver core asked for.
        const QString needed = reads.at(0).section(QStringLiteral(" -> "), 1);
        QVERIFY2(reads.at(1).contains(QStringLiteral("(65651, %1)").arg(needed)), qPrintable(reads.at(1)));
    }
}

// 4294967295 has all 32 bits set and would be -1 as a signed int. The edit value is compared as
// unsigned, and each colour part shows 255.
void TestParamsReadWrite::read_colorIsUnsigned()
{
    SimWorld sim(deviceWorld(oneParameter(QStringLiteral("color")), oneSetting(QStringLiteral("color"), QStringLiteral("4294967295"))));
    ParamsModel *model = openModel(sim);
    const QModelIndex cell = valueCell(model);
    QCOMPARE(cell.data().toString(), QStringLiteral("R:255 G:255 B:255"));
    QCOMPARE(cell.data(Qt::EditRole).toUInt(), 4294967295u);
    QCOMPARE(callsMade(sim, QStringLiteral("libzorv_get_param_int")), QStringList{QStringLiteral("libzorv_get_param_int(65651)")});
}

// The device holds 7 while the mapping lists only 0 and 1. The cell is valid but empty, and still
// keeps the key 7, so the device's value is not lost by being shown.
void TestParamsReadWrite::read_listKeyMissingShowsEmpty()
{
    SimWorld sim(deviceWorld(oneParameter(QStringLiteral("list"),
                                 QStringLiteral(R"("values": [{"key": 0, "description": "Ноль"}, {"key": 1, "description": "Один"}])")),
        oneSetting(QStringLiteral("int"), QStringLiteral("7"))));
    ParamsModel *model = openModel(sim);
    const QModelIndex cell = valueCell(model);
    QVERIFY(cell.data().isValid());
    QCOMPARE(cell.data().toString(), QString());
    QCOMPARE(cell.data(ListKeyRole).toUInt(), 7u);
    // The fallback text would come back if 7 were not in the list. Getting an empty string instead
    // shows that reading added the unknown key with an empty description.
    QCOMPARE(model->itemFor(cell)->listValues().value(7, QStringLiteral("отсутствует")), QString());

    // Not written until the user picks a choice.
    SimWorld::clearTrace();
    QVERIFY(writeChanged(model).committed);
    QVERIFY(callsMade(sim, QStringLiteral("libzorv_write_device_setting")).isEmpty());

    // A list is edited by description and written by key: "Один" is looked up and 1 goes to the
    // device.
    QVERIFY(model->setData(cell, QStringLiteral("Один")));
    QVERIFY(writeChanged(model).committed);
    QVERIFY(callsMade(sim, QStringLiteral("libzorv_set_param_int")).contains(QStringLiteral("libzorv_set_param_int(65651, 1)")));
    QCOMPARE(worldSetting(5).toInt(), 1);
}

// Both descriptions share key 1, so only one of them can be shown for it; the later entry in the
// mapping replaces the earlier.
void TestParamsReadWrite::read_listLaterDuplicateKeyWins()
{
    SimWorld sim(deviceWorld(oneParameter(QStringLiteral("list"),
                                 QStringLiteral(R"("values": [{"key": 1, "description": "Раньше"}, {"key": 1, "description": "Позже"}])")),
        oneSetting(QStringLiteral("int"), QStringLiteral("1"))));
    ParamsModel *model = openModel(sim);
    QCOMPARE(valueCell(model).data().toString(), QStringLiteral("Позже"));
}

void TestParamsReadWrite::read_onlyOnce()
{
    SimWorld sim(deviceWorld(oneParameter(QStringLiteral("string")), oneSetting(QStringLiteral("string"), QStringLiteral("\"x\""))));
    ParamsModel *model = openModel(sim);
    // Seven valueCell() calls are made in this test by the end, and the trace must hold a single
    // device read.
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(valueCell(model).data().toString(), QStringLiteral("x"));
        QVERIFY(!model->itemFor(valueCell(model))->needsRead()); // nothing more to ask
    }
    QCOMPARE(callsMade(sim, QStringLiteral("libzorv_read_device_setting")).size(), 1);
    QVERIFY(model->itemFor(valueCell(model))->loaded());
}

void TestParamsReadWrite::read_refusedStaysDisabledAndUnwritten()
{
    // Number 2 is refused, which is row 1 in the model.
    SimWorld sim(deviceWorld(QString::fromUtf8(threeWritable), QString::fromUtf8(threeSettings),
        QStringLiteral(R"("refuseRead": [2])")));
    ParamsModel *model = openModel(sim);
    const QModelIndex refused = valueCell(model, 0, 1);

    for (int i = 0; i < 3; ++i) {
        QVERIFY(!refused.data().isValid());
        QVERIFY(!refused.data(TypeRole).isValid());
        QVERIFY(!(model->flags(refused) & Qt::ItemIsEnabled));
        // The name cell is disabled along with the value cell, so the whole row looks unavailable.
        QVERIFY(!(model->flags(refused.siblingAtColumn(0)) & Qt::ItemIsEnabled));
    }
    QCOMPARE(callsMade(sim, QStringLiteral("libzorv_read_device_setting")).size(), 1);
    ParamsModelItem *item = model->itemFor(refused);
    // A refused read is a state of its own: neither loaded nor waiting to be read. Treating it as
    // unread would ask the device again each time the cell is shown.
    QVERIFY(item->readFailed());
    QVERIFY(!item->loaded());
    QVERIFY(!item->needsRead()); // not asked again
    QVERIFY(!model->setData(refused, 99));

    // Even marked as changed it stays out of the writing walk.
    item->setData(ValueRole, 99);
    QVERIFY(item->changed());
    SimWorld::clearTrace();
    QVERIFY(writeChanged(model).committed);
    QVERIFY(callsMade(sim, QStringLiteral("libzorv_write_device_setting")).isEmpty());
    // Leaving the parameter out is not an error, so the save goes on to its commit.
    QCOMPARE(callsMade(sim, QStringLiteral("libzorv_commit_settings")).size(), 1);
}

// Each row starts from a setting that differs from the edit, so the stored value can only come
// from the save. The call column is the one driver call that varies by type; the calls around it
// are the same for all rows.
void TestParamsReadWrite::write_perType_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("extra");
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QVariant>("edit");
    QTest::addColumn<int>("role");
    QTest::addColumn<QString>("call");
    QTest::addColumn<QJsonValue>("stored");

    const QString values = QStringLiteral(R"("values": [{"key": 1, "description": "Один"}, {"key": 2, "description": "Два"}])");
    QTest::newRow("int 5 as int") << QStringLiteral("int") << QString() << oneSetting(QStringLiteral("int"), QStringLiteral("1"))
                                  << QVariant(5) << int(Qt::EditRole) << QStringLiteral("libzorv_set_param_int(65651, 5)")
                                  << QJsonValue(5);
    // A negative int is written through the double call, while 5 above and 0 below go through the
    // int call. The row with 0 fixes where the two part.
    QTest::newRow("int -5 as double") << QStringLiteral("int") << QString() << oneSetting(QStringLiteral("int"), QStringLiteral("1"))
                                      << QVariant(qlonglong(-5)) << int(Qt::EditRole)
                                      << QStringLiteral("libzorv_set_param_double(65651, -5)") << QJsonValue(-5.0);
    QTest::newRow("int 0 as int") << QStringLiteral("int") << QString() << oneSetting(QStringLiteral("int"), QStringLiteral("1"))
                                  << QVariant(0) << int(Qt::EditRole) << QStringLiteral("libzorv_set_param_int(65651, 0)")
                                  << QJsonValue(0);
    QTest::newRow("list by key") << QStringLiteral("list") << values << oneSetting(QStringLiteral("int"), QStringLiteral("1"))
                                 << QVariant(QStringLiteral("Два")) << int(Qt::EditRole)
                                 << QStringLiteral("libzorv_set_param_int(65651, 2)") << QJsonValue(2);
    // The edit is Qt::Checked, which is 2, but the driver must get 1. The role matters too: a bool
    // is edited through CheckStateRole, the other types through EditRole.
    QTest::newRow("bool checked") << QStringLiteral("bool") << QString() << oneSetting(QStringLiteral("bool"), QStringLiteral("false"))
                                  << QVariant(int(Qt::Checked)) << int(Qt::CheckStateRole)
                                  << QStringLiteral("libzorv_set_param_bool(65651, 1)") << QJsonValue(true);
    QTest::newRow("bool unchecked") << QStringLiteral("bool") << QString() << oneSetting(QStringLiteral("bool"), QStringLiteral("true"))
                                    << QVariant(int(Qt::Unchecked)) << int(Qt::CheckStateRole)
                                    << QStringLiteral("libzorv_set_param_bool(65651, 0)") << QJsonValue(false);
    // 0x123456 is 18 * 65536 + 52 * 256 + 86 = 1193046, the decimal form the trace shows.
    QTest::newRow("color as int") << QStringLiteral("color") << QString() << oneSetting(QStringLiteral("color"), QStringLiteral("0"))
                                  << QVariant(qlonglong(0x123456)) << int(Qt::EditRole)
                                  << QStringLiteral("libzorv_set_param_int(65651, 1193046)") << QJsonValue(0x123456);
    QTest::newRow("string") << QStringLiteral("string") << QString() << oneSetting(QStringLiteral("string"), QStringLiteral("\"\""))
                            << QVariant(QStringLiteral("Привет")) << int(Qt::EditRole)
                            << QStringLiteral("libzorv_set_param_str(65651, \"Привет\")") << QJsonValue(QStringLiteral("Привет"));
    // The leading sign is part of the text and must reach the device unchanged.
    QTest::newRow("cliche") << QStringLiteral("string") << QStringLiteral(R"("is_cliche": true)")
                            << oneSetting(QStringLiteral("string"), QStringLiteral("\"\"")) << QVariant(QStringLiteral("⇌Ромашка"))
                            << int(Qt::EditRole) << QStringLiteral("libzorv_set_param_str(65651, \"⇌Ромашка\")")
                            << QJsonValue(QStringLiteral("⇌Ромашка"));
}

void TestParamsReadWrite::write_perType()
{
    QFETCH(QString, type);
    QFETCH(QString, extra);
    QFETCH(QString, setting);
    QFETCH(QVariant, edit);
    QFETCH(int, role);
    QFETCH(QString, call);
    QFETCH(QJsonValue, stored);
    SimWorld sim(deviceWorld(oneParameter(type, extra), setting));
    ParamsModel *model = openModel(sim);
    QVERIFY(model->setData(valueCell(model), edit, role));
    // The read made by valueCell() is dropped from the trace, so the list compared below holds the
    // save alone.
    SimWorld::clearTrace();

    const WriteResult result = writeChanged(model);
    QVERIFY(result.committed);
    QVERIFY(result.localParameters.isEmpty());
    // The order is part of the check: number, value, write, and the commit once at the end.
    QCOMPARE(callsMade(sim), (QStringList{QStringLiteral("libzorv_set_param_int(65650, 5)"), call,
                                 QStringLiteral("libzorv_write_device_setting()"),
                                 QStringLiteral("libzorv_commit_settings()")}));
    QCOMPARE(worldSetting(5), stored);
}

void TestParamsReadWrite::write_onlyChangedParameters()
{
    SimWorld sim(deviceWorld(QString::fromUtf8(threeWritable), QString::fromUtf8(threeSettings)));
    ParamsModel *model = openModel(sim);
    // All three are read, so row 1 is left out of the save for being unchanged and not for being
    // unread.
    for (int row = 0; row < 3; ++row)
        valueCell(model, 0, row).data();
    // Changed and set back is still written: a change is never forgotten.
    QVERIFY(model->setData(valueCell(model, 0, 0), 11));
    QVERIFY(model->setData(valueCell(model, 0, 0), 10));
    QVERIFY(model->setData(valueCell(model, 0, 2), 33));
    SimWorld::clearTrace();

    QVERIFY(writeChanged(model).committed);
    // Each written parameter sets 65650 once, so filtering on it leaves the numbers in the order
    // they were written. Number 2 must be missing.
    QCOMPARE(callsMade(sim, QStringLiteral("libzorv_set_param_int")).filter(QStringLiteral("65650")),
        (QStringList{QStringLiteral("libzorv_set_param_int(65650, 1)"), QStringLiteral("libzorv_set_param_int(65650, 3)")}));
    QVERIFY(callsMade(sim, QStringLiteral("libzorv_read_device_setting")).isEmpty());
    QCOMPARE(worldSetting(1).toInt(), 10);
    QCOMPARE(worldSetting(2).toInt(), 20);
    QCOMPARE(worldSetting(3).toInt(), 33);
}

void TestParamsReadWrite::write_nothingChangedStillCommits()
{
    SimWorld sim(deviceWorld(QString::fromUtf8(threeWritable), QString::fromUtf8(threeSettings)));
    ParamsModel *model = openModel(sim);
    valueCell(model).data();
    SimWorld::clearTrace();
    const WriteResult result = writeChanged(model);
    QVERIFY(result.committed);
    QCOMPARE(callsMade(sim), QStringList{QStringLiteral("libzorv_commit_settings()")});
}

// Escape has no button to click, so its row leaves the name empty and is told apart by the flag.
// It must act as No.
void TestParamsReadWrite::write_refusedWriteQuestion_data()
{
    QTest::addColumn<bool>("escape");
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("goesOn");
    QTest::newRow("yes skips it") << false << QStringLiteral("Yes") << true;
    QTest::newRow("no stops") << false << QStringLiteral("No") << false;
    QTest::newRow("escape stops") << true << QString() << false;
}

void TestParamsReadWrite::write_refusedWriteQuestion()
{
    QFETCH(bool, escape);
    QFETCH(QString, button);
    QFETCH(bool, goesOn);
    SimWorld sim(deviceWorld(QString::fromUtf8(threeWritable), QString::fromUtf8(threeSettings),
        QStringLiteral(R"("refuseWrite": [2])")));
    ParamsModel *model = openModel(sim);
    // The values become 100, 101 and 102. The refused parameter is the middle one, so there is one
    // written before the question and one that depends on the answer.
    for (int row = 0; row < 3; ++row)
        QVERIFY(model->setData(valueCell(model, 0, row), 100 + row));
    SimWorld::clearTrace();

    SeenQuestion seen;
    ModalDriver::whenModal(record(&seen, escape ? ModalDriver::pressEscape() : ModalDriver::clickButtonText(button)));
    const WriteResult result = writeChanged(model);
    QVERIFY(ModalDriver::allActionsRun());

    QCOMPARE(seen.title, QStringLiteral("Ошибка записи параметра"));
    QCOMPARE(seen.icon, QMessageBox::Question);
    QCOMPARE(seen.buttons, QMessageBox::Yes | QMessageBox::No);
    const QString prefix = QStringLiteral("Не удалось записать параметр 2 - Второй (");
    const QString suffix = QStringLiteral(").\nПропустить и продолжить?");
    // The reason between the brackets is the driver's and is not fixed here; the size check only
    // requires that it is not empty.
    QVERIFY2(seen.text.startsWith(prefix) && seen.text.endsWith(suffix)
            && seen.text.size() > prefix.size() + suffix.size(),
        qPrintable(seen.text));

    const QStringList numbers = callsMade(sim, QStringLiteral("libzorv_set_param_int")).filter(QStringLiteral("65650"));
    const QStringList commits = callsMade(sim, QStringLiteral("libzorv_commit_settings"));
    QCOMPARE(result.committed, goesOn);
    if (goesOn) {
        // The refused parameter counts as well: its number was set before the write was turned
        // down.
        QCOMPARE(numbers.size(), 3);
        QCOMPARE(commits.size(), 1);
        QCOMPARE(worldSetting(1).toInt(), 100);
        QCOMPARE(worldSetting(2).toInt(), 20);
        QCOMPARE(worldSetting(3).toInt(), 102);
        // The refused local parameter never reached the driver: only the first is reported.
        QCOMPARE(result.localParameters.size(), 1);
        QCOMPARE(result.localParameters.at(0)->number(), 1);
    } else {
        QCOMPARE(numbers, (QStringList{QStringLiteral("libzorv_set_param_int(65650, 1)"),
                              QStringLiteral("libzorv_set_param_int(65650, 2)")}));
        QVERIFY(commits.isEmpty());
        // Number 1 had been written without trouble, but the world takes written values only at
        // the commit, which did not come. For the same reason it is not reported as a changed
        // local parameter.
        QCOMPARE(worldSetting(1).toInt(), 10);
        QCOMPARE(worldSetting(3).toInt(), 30);
        QVERIFY(result.localParameters.isEmpty());
    }
}

void TestParamsReadWrite::write_commitFailureIsShownAndSavingAgainWritesAgain()
{
    SimWorld sim(deviceWorld(QString::fromUtf8(threeWritable), QString::fromUtf8(threeSettings)));
    ParamsModel *model = openModel(sim);
    QVERIFY(model->setData(valueCell(model, 0, 0), 11));
    QVERIFY(model->setData(valueCell(model, 0, 2), 33));
    SimWorld::clearTrace();
    // The first commit fails with this text; the second save below finds the commit working again.
    zorvsim_fail("libzorv_commit_settings", 17, "Сбой применения настроек", 1, 1);

    SeenQuestion seen;
    ModalDriver::whenModal(record(&seen, ModalDriver::clickButtonText(QStringLiteral("Cancel"))));
    const WriteResult failed = writeChanged(model);
    QVERIFY(ModalDriver::allActionsRun());
    QVERIFY(!failed.committed);
    QVERIFY(failed.localParameters.isEmpty());
    QCOMPARE(seen.title, QStringLiteral("Ошибка применения настроек"));
    QCOMPARE(seen.text, QStringLiteral("Сбой применения настроек"));
    QCOMPARE(seen.icon, QMessageBox::Critical);
    QCOMPARE(seen.buttons, QMessageBox::StandardButtons(QMessageBox::Cancel));
    QCOMPARE(worldSetting(1).toInt(), 10);
    // The device still has 10, but the user's 11 stays in the model, so nothing has to be typed
    // again.
    QCOMPARE(valueCell(model, 0, 0).data(), QVariant(11));
    const QStringList firstRound = callsMade(sim).filter(QStringLiteral("_set_param_"));
    // Two calls for each of the two changed parameters, one for the number and one for the value.
    QCOMPARE(firstRound.size(), 4);

    SimWorld::clearTrace();
    // No edit is made between the saves. The parameters are written again because a failed commit
    // leaves them marked as changed.
    const WriteResult saved = writeChanged(model);
    QVERIFY(saved.committed);
    QCOMPARE(callsMade(sim).filter(QStringLiteral("_set_param_")), firstRound);
    QCOMPARE(callsMade(sim, QStringLiteral("libzorv_write_device_setting")).size(), 2);
    QCOMPARE(saved.localParameters.size(), 1);
    QCOMPARE(worldSetting(1).toInt(), 11);
    QCOMPARE(worldSetting(3).toInt(), 33);
}

// The edits are made from the last section to the first, yet the result must follow the mapping:
// "а", then "в". Number 4 is changed but not local, and number 2 is local but only read, so
// neither is reported.
void TestParamsReadWrite::write_localParametersInWalkOrder()
{
    SimWorld sim(deviceWorld(QStringLiteral(R"([
        {"section": "А", "parameters": [{"number": 1, "name": "а", "type": "int", "is_local": 1},
                                        {"number": 2, "name": "б", "type": "int", "is_local": 1}]},
        {"section": "Б", "parameters": [{"number": 3, "name": "в", "type": "string", "is_local": 1},
                                        {"number": 4, "name": "г", "type": "int"}]}])"),
        QStringLiteral(R"({"1": 1, "2": 2, "3": "x", "4": 4})")));
    ParamsModel *model = openModel(sim);
    QVERIFY(model->setData(valueCell(model, 1, 0), QStringLiteral("y")));
    QVERIFY(model->setData(valueCell(model, 1, 1), 5));
    QVERIFY(model->setData(valueCell(model, 0, 0), 7));
    valueCell(model, 0, 1).data();

    const WriteResult result = writeChanged(model);
    QVERIFY(result.committed);
    QCOMPARE(result.localParameters.size(), 2);
    QCOMPARE(result.localParameters.at(0)->name(), QStringLiteral("а"));
    QCOMPARE(result.localParameters.at(1)->name(), QStringLiteral("в"));
}

// Widgets and message boxes need a QApplication, which this main creates before the tests run.
QTEST_MAIN(TestParamsReadWrite)
#include "tst_params_rw.moc"
