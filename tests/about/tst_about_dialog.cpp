// The About window: versions shown, the library table, its links and its fixed window.
#include "about/DialogAbout.h"
#include "about/LibraryTable.h"
#include "support/ModalDriver.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTreeWidget>
#include <QtTest>

namespace {

const QString Product = QStringLiteral("ТАРВИ. Драйвер ККТ");
const QString WebSite = QStringLiteral("https://zorv10.example/");

QTreeWidget *tree(QWidget *dialog)
{
    return dialog->findChild<QTreeWidget *>(QStringLiteral("tree_license"));
}

QLabel *cellLabel(QWidget *dialog, int row, int column)
{
    QTreeWidget *t = tree(dialog);
    return qobject_cast<QLabel *>(t->itemWidget(t->topLevelItem(row), column));
}

// The address and the text of a label that shows one link.
struct Link {
    QString address;
    QString text;
};

Link linkOf(const QLabel *label)
{
    static const QRegularExpression format(QStringLiteral("^<a href=\"([^\"]*)\">([^<]*)</a>$"));
    const QRegularExpressionMatch match = format.match(label->text());
    return match.hasMatch() ? Link{match.captured(1), match.captured(2)} : Link{};
}

// Clicks where the label's text begins, which is inside the link.
void clickLink(QLabel *label)
{
    const QRect area = label->contentsRect();
    QTest::mouseClick(label, Qt::LeftButton, Qt::NoModifier, QPoint(area.left() + 3, area.center().y()));
}

} // namespace

// Stands in for the system browser: the addresses that would have been opened.
class UrlCatcher : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> opened;

public slots:
    void open(const QUrl &url) { opened << url; }
};

class TestAboutDialog : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void showsVersions_data();
    void showsVersions();
    void listsTheLibrariesInOrder();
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
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
    QDesktopServices::setUrlHandler(QStringLiteral("http"), &catcher, "open");
}

void TestAboutDialog::cleanup()
{
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    ModalDriver::clearActions();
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
    QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("label_gui"))->text(),
             QStringLiteral("Графическая библиотека драйвера ККТ\n10.10.8.0"));
    const QLabel *site = dialog.findChild<QLabel *>(QStringLiteral("link_1"));
    QVERIFY(site->text().contains(QStringLiteral("href=\"%1\"").arg(WebSite)));
    QVERIFY(site->openExternalLinks());
}

void TestAboutDialog::listsTheLibrariesInOrder()
{
    struct Row {
        const char *name;
        const char *version;
        const char *licence;
    };
    const QList<Row> expected = {
        {"Qt", "5.6.2", "LGPL"},
        {"QtCSV", "1.5", "MIT"},
        {"QtWinMigrate", "2.6.0", "BSD"},
        {"log4cpp", "1.1.2rc5", "LGPL"},
        {"CxImage", "7.0.1", "zlib/libpng"},
        {"zlib", "1.2.11", "zlib/libpng"},
        {"libpng", "1.6.28", "zlib/libpng"},
        {"zint", "2.6.0", "BSD"},
        {"decNumber", "3.68", "ICU License - ICU 1.8.1 and later"},
        {"jsoncpp", "1.7.7", "MIT"},
        {"utf8cpp", "", "Boost Software License"},
        {"base64", "@a8aae95", "zlib/libpng"},
        {"Duktape", "2.3.0", "Duktape MIT license"},
        {"SQLite3", "3.29.0", "SQLite"},
        {"PicoHTTPParser", "@81fe3d9", "MIT"},
        {"libsodium", "1.0.18", "ISC"},
        {"libbson", "1.17.0-pre", "Apache 2.0"},
    };
    DialogAbout dialog(QStringLiteral("1.0"));
    QCOMPARE(tree(&dialog)->topLevelItemCount(), expected.size());
    for (int row = 0; row < expected.size(); ++row) {
        const QLabel *name = cellLabel(&dialog, row, 0);
        const QLabel *licence = cellLabel(&dialog, row, 2);
        QVERIFY2(name && licence, qPrintable(QString::number(row)));
        QCOMPARE(linkOf(name).text, QString::fromUtf8(expected[row].name));
        QCOMPARE(tree(&dialog)->topLevelItem(row)->text(1), QString::fromUtf8(expected[row].version));
        QCOMPARE(linkOf(licence).text, QString::fromUtf8(expected[row].licence));
        QVERIFY2(linkOf(name).address.startsWith(QLatin1String("https://")), qPrintable(name->text()));
        QVERIFY2(linkOf(licence).address.startsWith(QLatin1String("https://")), qPrintable(licence->text()));
        QVERIFY(name->openExternalLinks() && licence->openExternalLinks());
    }
}

void TestAboutDialog::linkOpensItsAddress_data()
{
    QTest::addColumn<int>("row"); // -1: the web site link in the header
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("address");
    const auto &first = libraryTable.front();
    const auto &last = libraryTable.back();
    QTest::newRow("first library's name") << 0 << 0 << QString::fromUtf8(first.homePage);
    QTest::newRow("utf8cpp's licence") << 10 << 2 << QString::fromUtf8(libraryTable[10].licenceAddress);
    QTest::newRow("last library's licence, scrolled to") << 16 << 2 << QString::fromUtf8(last.licenceAddress);
    QTest::newRow("web site") << -1 << 0 << WebSite;
}

void TestAboutDialog::linkOpensItsAddress()
{
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QString, address);
    DialogAbout dialog(QStringLiteral("1.0"));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));

    QLabel *label = nullptr;
    if (row < 0) {
        label = dialog.findChild<QLabel *>(QStringLiteral("link_1"));
    } else {
        tree(&dialog)->scrollToItem(tree(&dialog)->topLevelItem(row));
        label = cellLabel(&dialog, row, column);
    }
    QTRY_VERIFY(label->isVisible());
    clickLink(label);

    QCOMPARE(catcher.opened, QList<QUrl>{QUrl(address)});
    QVERIFY(dialog.isVisible());
}

void TestAboutDialog::showsTheLogo()
{
    DialogAbout dialog(QStringLiteral("1.0"));
    const QLabel *picture = dialog.findChild<QLabel *>(QStringLiteral("label_pict"));
    const QPixmap logo = picture->pixmap(Qt::ReturnByValue);
    QVERIFY(!logo.isNull());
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
    const QList<ModalDriver::Action> answers = {
        [](QWidget *d) {
            d->findChild<QDialogButtonBox *>(QStringLiteral("bbox"))->button(QDialogButtonBox::Ok)->click();
        },
        ModalDriver::pressEscape(),
        [](QWidget *d) { d->close(); },
    };
    DialogAbout dialog(QStringLiteral("1.0"));
    ModalDriver::whenModal(answers[how]);
    QCOMPARE(dialog.exec(), result);
    QVERIFY(ModalDriver::allActionsRun());
}

QTEST_MAIN(TestAboutDialog)
#include "tst_about_dialog.moc"
