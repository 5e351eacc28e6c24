// The About window: product and library versions, the web site and the libraries used.
#include "DialogAbout.h"

#include "about/LibraryTable.h"
#include "about/LinkTreeAccessible.h"
#include "about/NoFocusItemDelegate.h"

#include "ui_DialogAbout.h"

#include "platform/KeyboardUse.h"

#include <zorv10/zorv10_gui_version.h>

#include <QDesktopServices>
#include <QGuiApplication>
#include <QLabel>
#include <QPixmap>
#include <QTimer>
#include <QUrl>

// The library's resources register themselves when it loads; this makes sure they are there
// also when its objects are taken out of a static archive, which leaves unreferenced ones out.
static void initResources()
{
    Q_INIT_RESOURCE(zorv10_gui);
}

namespace {

// The name and version on two lines; the name alone when there is no version.
QString nameAndVersion(const QString &name, const QString &ver)
{
    if (name.isEmpty())
        return QString();
    return ver.isEmpty() ? name : name + QLatin1Char('\n') + ver;
}

using about::LinkRole;

// The cell carries the text itself, so that a screen reader reads it; the address is its
// description and what activating it (a click, Enter) opens.
void setLinkCell(QTreeWidgetItem *row, int column, const QString &address, const QString &text, const QColor &colour)
{
    row->setText(column, text);
    row->setData(column, LinkRole, address);
    row->setData(column, Qt::AccessibleDescriptionRole, address);
    row->setToolTip(column, address);
    row->setForeground(column, colour);
    QFont font = row->font(column);
    font.setUnderline(true);
    row->setFont(column, font);
}

void openLinkOf(const QTreeWidgetItem *row, int column)
{
    const QString address = row ? row->data(column, LinkRole).toString() : QString();
    if (!address.isEmpty())
        QDesktopServices::openUrl(QUrl(address));
}

} // namespace

DialogAbout::DialogAbout(const QString &driverVersion, QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::DialogAbout>())
    , m_driverVersion(driverVersion)
{
    ui->setupUi(this);
    ui->tree_license->setItemDelegate(new NoFocusItemDelegate(ui->tree_license));
    // A click opens the link. Enter activates the cell; so does a double click, whose first click
    // already opened it, and, where the desktop activates on a single click, the click itself.
    connect(ui->tree_license, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *row, int column) {
        m_linkClicked = true;
        QTimer::singleShot(0, this, [this] { m_linkClicked = false; });
        openLinkOf(row, column);
    });
    connect(ui->tree_license, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem *row, int column) {
        if (!m_linkClicked && QGuiApplication::mouseButtons() == Qt::NoButton)
            openLinkOf(row, column);
    });
    keyboard::useCyrillicOk(ui->bbox);
    // Enter on a link opens it; the window stays.
    keyboard::keepEnterInField(ui->tree_license);
    // A screen reader presses a link cell as Enter does.
    about::speakCellsAsLinks(ui->tree_license);
    setPictures();
    ui->header_container->setStyleSheet(tr("#header_container{background-color: rgb(255, 255, 255);}"));
    setDriverName(tr("ТАРВИ. Драйвер ККТ"), driverVersion);
    setAppName(tr("Графическая библиотека драйвера ККТ"), QStringLiteral(ZORV10_GUI_VERSION));
    setLicenseInfo();
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    adjustSize();
    setFixedSize(sizeHint());
}

DialogAbout::~DialogAbout() = default;

void DialogAbout::on_bbox_accepted()
{
    accept();
}

void DialogAbout::setPictures()
{
    initResources();
    const QPixmap logo(QStringLiteral(":/images/tarvi_logo_small.bmp"));
    if (logo.isNull())
        return;
    ui->label_pict->setPixmap(logo);
    ui->label_pict->setMaximumSize(logo.size());
}

void DialogAbout::setDriverName(const QString &name, const QString &ver)
{
    ui->label_driver->setText(nameAndVersion(name, ver));
}

void DialogAbout::setAppName(const QString &name, const QString &ver)
{
    ui->label_gui->setText(nameAndVersion(name, ver));
}

void DialogAbout::setLicenseInfo()
{
    QTreeWidget *tree = ui->tree_license;
    tree->clear();
    // The theme's link colour, as the links of labels have (dark and high-contrast themes too).
    const QColor link = tree->palette().color(QPalette::Link);
    for (const LibraryRecord &library : libraryTable(m_driverVersion)) {
        auto *row = new QTreeWidgetItem(tree);
        setLinkCell(row, 0, library.homePage, library.name, link);
        row->setText(1, library.version);
        setLinkCell(row, 2, library.licenceAddress, library.licence, link);
    }
    // The names and versions are short; the licence column takes what is left.
    tree->resizeColumnToContents(0);
    tree->resizeColumnToContents(1);
}
