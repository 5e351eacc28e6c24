// The About window: product and library versions, the web site and the libraries used.
#include "DialogAbout.h"

#include "about/LibraryTable.h"
#include "about/NoFocusItemDelegate.h"

#include "ui_DialogAbout.h"

#include <zorv10/zorv10_gui_version.h>

#include <QLabel>
#include <QPixmap>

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

QLabel *linkLabel(const QString &address, const QString &text)
{
    auto *label = new QLabel(QStringLiteral("<a href=\"%1\">%2</a>").arg(address.toHtmlEscaped(), text.toHtmlEscaped()));
    label->setOpenExternalLinks(true);
    return label;
}

} // namespace

DialogAbout::DialogAbout(const QString &driverVersion, QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::DialogAbout>())
    , m_driverVersion(driverVersion)
{
    ui->setupUi(this);
    ui->tree_license->setItemDelegate(new NoFocusItemDelegate(ui->tree_license));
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
    for (const LibraryRecord &library : libraryTable(m_driverVersion)) {
        auto *row = new QTreeWidgetItem(tree);
        tree->setItemWidget(row, 0, linkLabel(library.homePage, library.name));
        row->setText(1, library.version);
        tree->setItemWidget(row, 2, linkLabel(library.licenceAddress, library.licence));
    }
    // The names and versions are short; the licence column takes what is left.
    tree->resizeColumnToContents(0);
    tree->resizeColumnToContents(1);
}
