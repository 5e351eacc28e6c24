// The About window: versions shown, the library table, its links and its fixed window.
#include "about/DialogAbout.h"
#include "about/LibraryTable.h"
#include "settings/ZorvSettingsDialog.h"
#include "support/ModalDriver.h"
#include "support/SimWorld.h"

#include <zorv10/zorv10_gui_version.h>

#include <QApplication>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QProxyStyle>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>

#include <csv.h>

namespace {

const QString Product = QStringLiteral("ТАРВИ. Драйвер ККТ");
const QString WebSite = QStringLiteral("https://zorv10.example/");

QTreeWidget *tree(QWidget *dialog)
{
    return dialog->findChild<QTreeWidget *>(QStringLiteral("tree_license"));
}

// The address and the text of a link cell, as the cell itself holds them (what a screen
// reader reads, and the address it is told and the mouse pointer shows).
struct Link {
    QString address;
    QString text;
};

// Gives an empty Link when the row does not exist, when a widget covers the cell, or when the
// tooltip and the accessible description disagree. Callers therefore need only look at the address
// to notice a broken link.
Link linkOf(QWidget *dialog, int row, int column)
{
    const QTreeWidgetItem *item = tree(dialog)->topLevelItem(row);
    // itemWidget() takes a non-const item although it changes nothing, hence the cast.
    if (!item || tree(dialog)->itemWidget(const_cast<QTreeWidgetItem *>(item), column))
        return Link{};
    const QString address = item->data(column, Qt::AccessibleDescriptionRole).toString();
    return item->toolTip(column) == address ? Link{address, item->text(column)} : Link{};
}

// Clicks where the label's text begins, which is inside the link.
void clickLink(QLabel *label)
{
    const QRect area = label->contentsRect();
    // Three pixels in from the left edge lands on the first letter; the middle of a wide label
    // could lie beyond the end of its text.
    QTest::mouseClick(label, Qt::LeftButton, Qt::NoModifier, QPoint(area.left() + 3, area.center().y()));
}

// A package's version as pkg-config knows it.
QString packageVersion(const QString &package)
{
    QProcess pkgConfig;
    pkgConfig.start(QStringLiteral("pkg-config"), {QStringLiteral("--modversion"), package});
    // A pkg-config that does not start, takes over ten seconds or does not know the package gives
    // an empty string, which the caller has to check for.
    if (!pkgConfig.waitForFinished(10000) || pkgConfig.exitCode() != 0)
        return QString();
    return QString::fromUtf8(pkgConfig.readAllStandardOutput()).trimmed();
}

} // namespace

// The style of a desktop on which one click activates an item, as some do.
class OneClickStyle : public QProxyStyle
{
public:
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returned) const override
    {
        // Only this hint is changed; the rest goes to the base style, so the table otherwise looks
        // and behaves as usual.
        if (hint == QStyle::SH_ItemView_ActivateItemOnSingleClick)
            return 1;
        return QProxyStyle::styleHint(hint, option, widget, returned);
    }
};

// Stands in for the system browser: the addresses that would have been opened.
class UrlCatcher : public QObject
{
    Q_OBJECT

public:
    // Addresses are kept in order and with repeats, so a link opened twice by one click shows up
    // as two entries.
    QList<QUrl> opened;

public slots:
    // QDesktopServices calls this by the name given to setUrlHandler(), so it must stay a slot
    // named "open" that takes a QUrl.
    void open(const QUrl &url) { opened << url; }
};

// Qt Test runs init() and cleanup() around each test function, and around each row where a _data
// function supplies rows. The catcher is shared by all of them and therefore has to be emptied
// every time.
class TestAboutDialog : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void showsVersions_data();
    void showsVersions();
    void listsTheComponentsInUse();
    void linkOpensItsAddress_data();
    void linkOpensItsAddress();
    void showsTheLogo();
    void windowIsFixed();
    void endsOnOkEscapeAndClose_data();
    void endsOnOkEscapeAndClose();

private:
    UrlCatcher catcher;
};

void TestAboutDialog::init()
{
    catcher.opened.clear();
    // Both schemes are caught, so that no link pressed in a test starts a real browser.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
    QDesktopServices::setUrlHandler(QStringLiteral("http"), &catcher, "open");
}

void TestAboutDialog::cleanup()
{
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    ModalDriver::clearActions();
    // Waits for windows still closing; one left open fails the test that left it rather than
    // disturbing the next.
    QTRY_COMPARE(ModalDriver::visibleTopLevels(), QStringList());
}

void TestAboutDialog::showsVersions_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("driverText");
    QTest::newRow("version below the name") << "10.4.1.7" << Product + "\n10.4.1.7";
    QTest::newRow("empty version: the name alone") << "" << Product;
}

void TestAboutDialog::showsVersions()
{
    QFETCH(QString, version);
    QFETCH(QString, driverText);
    DialogAbout dialog(version);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("О программе"));
    QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("label_driver"))->text(), driverText);
    // The version macro is a string literal joined at compile time, so the label is compared with
    // the version header this test was built with.
    QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("label_gui"))->text(),
             QStringLiteral("Графическая библиотека драйвера ККТ\n" ZORV10_GUI_VERSION));
    const QLabel *site = dialog.findChild<QLabel *>(QStringLiteral("link_1"));
    QVERIFY(site->text().contains(QStringLiteral("href=\"%1\"").arg(WebSite)));
    // With this property set the label itself hands the address to QDesktopServices, where the
    // catcher can receive it.
    QVERIFY(site->openExternalLinks());
}

// What the About box lists, read here from each component, with the driver core's version
// coming from the driver core the properties dialog runs on.
void TestAboutDialog::listsTheComponentsInUse()
{
    struct Row {
        QString name;
        QString version;
        QString licence;
    };
    // The simulated driver core must exist before its version is asked for in the expected rows
    // below.
    SimWorld world(QStringLiteral(R"({"version": "10.4.1.7"})"));
    // The order matters, since rows are compared by position. Qt's version is that of the library
    // loaded at run time, libcsv's comes from its header, and two others come from pkg-config.
    const QList<Row> expected = {
        {"Qt", QString::fromLatin1(qVersion()), "LGPL"},
        {"libcsv", QStringLiteral("%1.%2.%3").arg(CSV_MAJOR).arg(CSV_MINOR).arg(CSV_RELEASE), "LGPL"},
        {"libxcb", packageVersion("xcb"), "MIT"},
        {"jsoncpp", packageVersion("jsoncpp"), "MIT"},
        {"zorv10", QString::fromUtf8(libzorv_get_version_string()), "Проприетарная"},
    };
    // Without this check a failed pkg-config call would look like a wrong version in the window.
    QVERIFY(!expected[2].version.isEmpty() && !expected[3].version.isEmpty());
    // Proves that the simulated version is in effect; otherwise the last row would merely compare
    // the driver core with itself.
    QCOMPARE(expected[4].version, QStringLiteral("10.4.1.7"));

    // Declared before the dialog that uses it, so it is destroyed after it.
    HandleExecutor executor(world.handle());
    ZorvSettingsDialog properties(executor);
    QList<Row> shown;
    // Set up before the click, because the click does not return until the modal About window has
    // ended. What the window shows is copied out here, while it still exists.
    ModalDriver::whenModal([&shown](QWidget *about) {
        for (int row = 0; row < tree(about)->topLevelItemCount(); ++row) {
            const Link name = linkOf(about, row, 0);
            const Link licence = linkOf(about, row, 2);
            shown.append({name.text, tree(about)->topLevelItem(row)->text(1), licence.text});
            // A bad address is marked in the name, so the comparison of names below fails with a
            // readable reason.
            if (!name.address.startsWith(QLatin1String("https://"))
                || !licence.address.startsWith(QLatin1String("https://")))
                shown.last().name += QStringLiteral(" (link broken)");
        }
        // pressEscape() only makes the action; the second pair of parentheses runs it on the
        // window, which lets the click below return.
        ModalDriver::pressEscape()(about);
    });
    properties.findChild<QAbstractButton *>(QStringLiteral("pbtnAbout"))->click();
    QVERIFY(ModalDriver::allActionsRun());

    // Must come before the loop: on a mismatch QCOMPARE leaves the function, so shown is not
    // indexed past its end.
    QCOMPARE(shown.size(), expected.size());
    for (int row = 0; row < expected.size(); ++row) {
        QCOMPARE(shown[row].name, expected[row].name);
        QCOMPARE(shown[row].version, expected[row].version);
        QCOMPARE(shown[row].licence, expected[row].licence);
    }
}

void TestAboutDialog::linkOpensItsAddress_data()
{
    QTest::addColumn<int>("row"); // -1: the web site link in the header
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("byKeyboard"); // Enter on the current cell instead of a click
    QTest::addColumn<bool>("oneClickActivates"); // a desktop that activates items on one click
    // Only the addresses are used from this table, so any version text will do.
    const QVector<LibraryRecord> table = libraryTable(QStringLiteral("1.0"));
    QTest::newRow("first library's name") << 0 << 0 << table.front().homePage << false << false;
    QTest::newRow("jsoncpp's licence") << 3 << 2 << table[3].licenceAddress << false << false;
    QTest::newRow("last row's licence, scrolled to") << table.size() - 1 << 2 << table.back().licenceAddress << false << false;
    QTest::newRow("web site") << -1 << 0 << WebSite << false << false;
    QTest::newRow("Enter on a licence") << 1 << 2 << table[1].licenceAddress << true << false;
    QTest::newRow("Enter on a library's name") << 2 << 0 << table[2].homePage << true << false;
    // An empty address means that nothing may be opened.
    QTest::newRow("Enter on a version opens nothing") << 2 << 1 << QString() << true << false;
    // Here one click is both a click and an activation, and still has to open the address just
    // once.
    QTest::newRow("a click where one click activates") << 3 << 2 << table[3].licenceAddress << false << true;
    QTest::newRow("Enter where one click activates") << 1 << 2 << table[1].licenceAddress << true << true;
}

void TestAboutDialog::linkOpensItsAddress()
{
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QString, address);
    QFETCH(bool, byKeyboard);
    QFETCH(bool, oneClickActivates);
    DialogAbout dialog(QStringLiteral("1.0"));
    OneClickStyle oneClick;
    if (oneClickActivates)
        tree(&dialog)->setStyle(&oneClick);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));

    if (row < 0) {
        auto *label = dialog.findChild<QLabel *>(QStringLiteral("link_1"));
        QTRY_VERIFY(label->isVisible());
        clickLink(label);
    } else {
        QTreeWidget *t = tree(&dialog);
        QTreeWidgetItem *item = t->topLevelItem(row);
        // The click goes to a position in the viewport, so a row further down must first be
        // scrolled into view.
        t->scrollToItem(item);
        if (byKeyboard) {
            t->setFocus();
            t->setCurrentItem(item, column);
            QTest::keyClick(t, Qt::Key_Return);
        } else {
            // Ten pixels into the column and half way down the row, in viewport coordinates; that
            // is why the click is sent to the viewport and not to the tree.
            const QPoint inCell(t->header()->sectionViewportPosition(column) + 10, t->visualItemRect(item).center().y());
            QTest::mouseClick(t->viewport(), Qt::LeftButton, Qt::NoModifier, inCell);
        }
    }

    // The whole list is compared, so a missing, a wrong and a repeated opening all fail.
    QCOMPARE(catcher.opened, address.isEmpty() ? QList<QUrl>() : QList<QUrl>{QUrl(address)});
    // Enter on a cell must not reach the OK button and close the window.
    QVERIFY(dialog.isVisible());
}

void TestAboutDialog::showsTheLogo()
{
    DialogAbout dialog(QStringLiteral("1.0"));
    const QLabel *picture = dialog.findChild<QLabel *>(QStringLiteral("label_pict"));
    const QPixmap logo = picture->pixmap(Qt::ReturnByValue);
    QVERIFY(!logo.isNull());
    // A null picture has already failed above, so two missing images cannot pass as equal in size.
    QCOMPARE(logo.size(), QPixmap(QStringLiteral(":/images/tarvi_logo_small.bmp")).size());
    QCOMPARE(picture->maximumSize(), logo.size());
}

void TestAboutDialog::windowIsFixed()
{
    DialogAbout dialog(QStringLiteral("1.0"));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QVERIFY(!(dialog.windowFlags() & Qt::WindowContextHelpButtonHint));
    const QSize size = dialog.size();
    QCOMPARE(dialog.minimumSize(), size);
    QCOMPARE(dialog.maximumSize(), size);
    // With equal minimum and maximum sizes Qt cuts the larger size back, so the request changes
    // nothing.
    dialog.resize(size + QSize(100, 100));
    QCOMPARE(dialog.size(), size);
}

void TestAboutDialog::endsOnOkEscapeAndClose_data()
{
    QTest::addColumn<int>("how"); // 0 OK, 1 Escape, 2 closing the window
    QTest::addColumn<int>("result");
    QTest::newRow("OK") << 0 << int(QDialog::Accepted);
    QTest::newRow("Escape") << 1 << int(QDialog::Rejected);
    QTest::newRow("window closed") << 2 << int(QDialog::Rejected);
}

void TestAboutDialog::endsOnOkEscapeAndClose()
{
    QFETCH(int, how);
    QFETCH(int, result);
    // Indexed by the "how" column, so the order must match its numbers: 0 OK, 1 Escape, 2 close.
    const QList<ModalDriver::Action> answers = {
        [](QWidget *d) {
            d->findChild<QDialogButtonBox *>(QStringLiteral("bbox"))->button(QDialogButtonBox::Ok)->click();
        },
        ModalDriver::pressEscape(),
        [](QWidget *d) { d->close(); },
    };
    DialogAbout dialog(QStringLiteral("1.0"));
    // The answer is set up first because exec() blocks until the window has ended.
    ModalDriver::whenModal(answers[how]);
    QCOMPARE(dialog.exec(), result);
    QVERIFY(ModalDriver::allActionsRun());
}

// Supplies main() with a QApplication, which the widgets need. The moc file is included because
// classes with Q_OBJECT are defined in this source file rather than in a header.
QTEST_MAIN(TestAboutDialog)
#include "tst_about_dialog.moc"
