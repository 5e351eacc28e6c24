// The opening benchmarks stop their clock when the properties form's lists are painted: the
// watcher must not fire on the empty form, nor on another window, and fire once per dialog.
#include "../../bench/ListsPainted.h"

#include <QDialog>
#include <QTest>
#include <QVBoxLayout>
#include <memory>

namespace {

const QStringList listBoxes{"cmbModel", "cmbPort", "cmbComFile", "cmbUsbDevicePath", "cmbBaudrate",
                            "cmbOfdChannel", "cmbSilentReboot", "cmbMergeReceiptItems", "cmbTimeZone"};

// A window with the form's nine list boxes, empty until filled.
struct Form {
    explicit Form(const QString &objectName = QStringLiteral("ZorvSettingsDialog"))
    {
        dialog.setObjectName(objectName);
        auto *layout = new QVBoxLayout(&dialog);
        for (const QString &name : listBoxes) {
            auto *box = new QComboBox(&dialog);
            box->setObjectName(name);
            layout->addWidget(box);
            boxes.append(box);
        }
    }
    void fill()
    {
        for (QComboBox *box : boxes)
            box->addItem(QStringLiteral("Элемент"), QStringLiteral("1"));
    }
    // Every shown box holds its list and has painted since `painted` was last cleared.
    bool listsPainted(const QSet<QObject *> &painted) const
    {
        for (QComboBox *box : boxes) {
            if (box->isVisible() && (box->count() == 0 || !painted.contains(box)))
                return false;
        }
        return true;
    }

    QDialog dialog;
    QList<QComboBox *> boxes;
};

// Counts the paints the list boxes receive; installed after the watcher, so it sees them first.
class PaintCounter : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && qobject_cast<QComboBox *>(watched))
            painted.insert(watched);
        return false;
    }
    QSet<QObject *> painted;
};

} // namespace

class TestListsPainted : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void firesWhenTheListsArePainted_data();
    void firesWhenTheListsArePainted();
    void otherWindowsAreNotWatched();
    void firesOncePerDialog();

private:
    // Waits until every shown list box of the form has painted at least once more.
    bool waitForPaints(const Form &form);
    // Fills the form's lists, shows it and waits until it has painted.
    bool showFilled(Form &form);

    std::unique_ptr<ListsPaintedWatcher> m_watcher;
    std::unique_ptr<PaintCounter> m_counter;
    int m_fired = 0;
    bool m_listsInWhenFired = false;
    Form *m_form = nullptr;
};

void TestListsPainted::init()
{
    m_fired = 0;
    m_listsInWhenFired = false;
    m_form = nullptr;
    m_watcher = std::make_unique<ListsPaintedWatcher>([this](QWidget *dialog) {
        ++m_fired;
        m_listsInWhenFired = m_form && dialog == &m_form->dialog && m_form->listsPainted(m_counter->painted);
    });
    qApp->installEventFilter(m_watcher.get());
    m_counter = std::make_unique<PaintCounter>();
    qApp->installEventFilter(m_counter.get());
}

void TestListsPainted::cleanup()
{
    m_counter.reset();
    m_watcher.reset();
}

bool TestListsPainted::waitForPaints(const Form &form)
{
    m_counter->painted.clear();
    for (QComboBox *box : form.boxes)
        box->update();
    return QTest::qWaitFor([&] {
        for (QComboBox *box : form.boxes) {
            if (box->isVisible() && !m_counter->painted.contains(box))
                return false;
        }
        return true;
    });
}

bool TestListsPainted::showFilled(Form &form)
{
    m_counter->painted.clear();
    form.fill();
    form.dialog.show();
    return QTest::qWaitForWindowExposed(&form.dialog) && waitForPaints(form);
}

void TestListsPainted::firesWhenTheListsArePainted_data()
{
    QTest::addColumn<bool>("fillBeforeShowing");
    QTest::addColumn<bool>("fillAfterShowing");
    QTest::addColumn<QString>("hiddenBox");
    QTest::addColumn<bool>("fires");

    QTest::newRow("lists filled before the window shows") << true << false << QString() << true;
    QTest::newRow("lists filled after the empty form painted") << false << true << QString() << true;
    QTest::newRow("a hidden box never paints") << false << true << QStringLiteral("cmbComFile") << true;
    QTest::newRow("lists never filled") << false << false << QString() << false;
}

void TestListsPainted::firesWhenTheListsArePainted()
{
    QFETCH(bool, fillBeforeShowing);
    QFETCH(bool, fillAfterShowing);
    QFETCH(QString, hiddenBox);
    QFETCH(bool, fires);

    Form form;
    m_form = &form;
    if (!hiddenBox.isEmpty())
        form.dialog.findChild<QComboBox *>(hiddenBox)->hide();
    m_counter->painted.clear();
    if (fillBeforeShowing)
        form.fill();
    form.dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form.dialog));
    QVERIFY(waitForPaints(form));
    if (fillAfterShowing) {
        QCOMPARE(m_fired, 0);
        m_counter->painted.clear();
        form.fill();
        QVERIFY(waitForPaints(form));
    }
    QCOMPARE(m_fired, fires ? 1 : 0);
    QCOMPARE(m_listsInWhenFired, fires);
}

void TestListsPainted::otherWindowsAreNotWatched()
{
    Form other(QStringLiteral("SomeOtherDialog"));
    QVERIFY(showFilled(other));
    QCOMPARE(m_fired, 0);
}

void TestListsPainted::firesOncePerDialog()
{
    {
        Form first;
        m_form = &first;
        QVERIFY(showFilled(first));
        QCOMPARE(m_fired, 1);
        // Later paints of the same dialog are not another opening.
        QVERIFY(waitForPaints(first));
        QCOMPARE(m_fired, 1);
        m_form = nullptr;
    }
    Form second;
    m_form = &second;
    QVERIFY(showFilled(second));
    QCOMPARE(m_fired, 2);
    QVERIFY(m_listsInWhenFired);
}

QTEST_MAIN(TestListsPainted)
#include "tst_lists_painted.moc"
