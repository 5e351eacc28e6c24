// The properties dialog: its window, how presses reach the handle, ОК and the ways out.
#include "ZorvSettingsDialog.h"

#include "ui_ZorvSettingsDialog.h"

#include "about/DialogAbout.h"
#include "driver/DriverCalls.h"
#include "platform/KeyboardUse.h"
#include "platform/WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>

ZorvSettingsDialog::ZorvSettingsDialog(HandleExecutor &executor, QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::ZorvSettingsDialog>())
    , m_executor(executor)
    , m_held(executor)
    , m_loading(executor)
    , m_session(executor)
    , m_presses(executor, [this] { return formNow(); })
    , m_loadingNotice(this, [this] { stopLoading(); })
    , m_wayOut(m_held, m_state)
{
    // Handed over before the form is built: a quick driver core has the lists in before the
    // window first paints.
    m_shownJson = Settings().toJson();
    m_loadingJson = m_shownJson;
    m_loading.startOpening(this, [this](const Opening &opening) { onOpeningRead(opening); });
    ui->setupUi(this);
    m_busy = std::make_unique<BusyIndicator>(this, ui->leResult);
    watchChannelFields();
    // The folder icon comes from a resource another module of the process may provide;
    // without it the buttons show their text.
    for (QToolButton *button : {ui->btnDocJournalPathOpenDialog, ui->btnScriptsPathOpenDialog}) {
        if (button->icon().availableSizes().isEmpty())
            button->setIcon(QIcon());
    }

    ui->lbUserPassword->hide();
    ui->lbAccessPassword->hide();
    ui->leUserPassword->hide();
    ui->leAccessPassword->hide();

    registerSettingsMetaType();

    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    ui->lbRemoteWarning->hide();
    // Enter there takes the address in (it may reload the lists) and leaves the dialog open.
    keyboard::keepEnterInField(ui->leRemoteAddr);
    keyboard::keepFocusInView(ui->scrollArea);

    connect(this, &ZorvSettingsDialog::listsUnavailable, this, &ZorvSettingsDialog::onListsUnavailable);
    connect(this, &ZorvSettingsDialog::mappingLoaded, this, &ZorvSettingsDialog::onMappingLoaded);

    fitToScreen();
}

ZorvSettingsDialog::~ZorvSettingsDialog()
{
    endLoad();
    // Destroyed without being left (its parent went away): what it wrote is undone as a way
    // out without ОК would undo it, once the executor gets to it.
    if (!m_state.left())
        m_held.putBackLater();
}

void ZorvSettingsDialog::fitToScreen()
{
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    // Modal before it is shown: a window made modal once visible is not registered as modal.
    setModal(true);
    show();
    // The groups never scroll sideways, so the window is at least as wide as they need (the
    // fonts of some systems make them wider than the form's width).
    const QMargins margins = layout()->contentsMargins();
    const int contentsWidth = ui->scrollAreaWidgetContents->minimumSizeHint().width()
        + ui->scrollArea->verticalScrollBar()->sizeHint().width() + margins.left() + margins.right();
    resize(qMax(width(), contentsWidth),
           ui->wButtons->height() + ui->gbConnection->height() + ui->scrollAreaWidgetContents->height()
               + ui->lbRemoteWarning->height());

    // The window manager frames the window only once it is mapped: until then the frame is the
    // one it drew around a window of ours before, and the window is centred again once framed.
    const QMargins frameMargins = platform::expectedFrame(this);
    const QSize decoration(frameMargins.left() + frameMargins.right(), frameMargins.top() + frameMargins.bottom());
    const QSize frame = size() + decoration;
    const bool sizedToScreen = frame.width() > available.width() || frame.height() > available.height();
    if (sizedToScreen) {
        const QSize largest = available.size() - decoration;
        setFixedSize(qMin(width(), largest.width()), largest.height() - 50);
    }
    // Centres the whole window, its decoration included.
    platform::placeFrame(this, QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size() + decoration, available),
                         sizedToScreen ? platform::FramedSize::FrameHeight : platform::FramedSize::Window);
}

// ---- Presses ------------------------------------------------------------------------------

// A press waits for what runs on the handle, then acts, unless a way out began meanwhile: Отмена
// or Escape waits for the handle too, and what was pressed after it must not reach the device.
void ZorvSettingsDialog::press(const QString &button, void (ZorvSettingsDialog::*action)())
{
    m_presses.press(button, [this, action] {
        if (!m_state.ending())
            (this->*action)();
    });
}

// ---- Applying and leaving ------------------------------------------------------------------

void ZorvSettingsDialog::showFailure(const std::exception &e)
{
    // The driver's own failures carry Russian texts; anything else is said in Russian first.
    if (dynamic_cast<const DriverException *>(&e) || dynamic_cast<const UnknownException *>(&e))
        showFailure(QString::fromUtf8(e.what()));
    else
        showFailure(tr("Непредвиденная ошибка: %1").arg(QString::fromUtf8(e.what())));
}

void ZorvSettingsDialog::showFailure(const QString &text)
{
    ui->leResult->setText(text);
    ui->leResult->setCursorPosition(0);
}

void ZorvSettingsDialog::on_pbtnOk_clicked()
{
    press(QStringLiteral("pbtnOk"), &ZorvSettingsDialog::applyAndAccept);
}

void ZorvSettingsDialog::applyAndAccept()
{
    ui->leResult->clear();
    try {
        QString why;
        m_held.write(collectedJson(), HeldSettings::Write::Confirmed, &why);
    } catch (const std::exception &e) {
        if (!m_state.ending())
            showFailure(e);
        return;
    }
    // A way out taken while the write ran has ended the dialog already.
    if (m_state.ending())
        return;
    m_state.leave();
    accept();
}

void ZorvSettingsDialog::on_pbtnCancel_clicked()
{
    reject();
}

void ZorvSettingsDialog::reject()
{
    // A second way out while the first waits for the handle is the same way out.
    if (!m_state.beginWayOut())
        return;
    // A way out whose write was refused leaves the window open for another try.
    struct Taken {
        DialogState &state;
        ~Taken() { state.wayOutAbandoned(); }
    } taken{m_state};
    // The lists are of no use to a dialog being left: the load stops before its next call.
    m_loading.stop();
    // A sequence under way ends first: the opening text is written after it, and nothing of
    // the dialog's is left on the handle when it goes back to the host.
    PressQueue::waitForHandle(m_executor);
    if (m_state.left())
        return;
    ui->leResult->clear();
    QString said;
    if (!m_wayOut.putBack(this, &said)) {
        showFailure(said);
        if (!m_state.listsShown() && !m_loading.pending())
            loadMappings(m_loadingJson); // the load stopped for the way out
        return;
    }
    // Hiding takes the focus from a field being edited: that finishes no editing now.
    m_state.leave();
    QDialog::reject();
}

// ---- About ---------------------------------------------------------------------------------

void ZorvSettingsDialog::on_pbtnAbout_clicked()
{
    press(QStringLiteral("pbtnAbout"), &ZorvSettingsDialog::showAbout);
}

void ZorvSettingsDialog::showAbout()
{
    try {
        const QString version = m_executor.run([](libzorv_handle) {
            const char *text = libzorv_get_version_string();
            return QString::fromUtf8(text ? text : "");
        });
        if (m_state.ending())
            return;
        DialogAbout about(version, this);
        about.exec();
    } catch (const std::exception &e) {
        showFailure(e);
    }
}
