#include "RefusalNotice.h"

#include "platform/Announcements.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>

namespace {

const char *const noticeName = "lblValueRefused";

QLabel *newNotice(QWidget *area)
{
    auto *label = new QLabel(area);
    label->setObjectName(QLatin1String(noticeName));
    // The reason quotes what was typed and the mapping's pattern: never markup.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAutoFillBackground(true);
    label->setBackgroundRole(QPalette::ToolTipBase);
    label->setForegroundRole(QPalette::ToolTipText);
    label->setFrameShape(QFrame::Box);
    label->setMargin(2);
    return label;
}

// Under the cell, as wide as the text needs within the area; over the cell where the area ends.
void place(QLabel *label, const QRect &cell, const QString &why)
{
    QWidget *area = label->parentWidget();
    label->setText(why);
    label->setAccessibleName(why);
    const int width = qMax(cell.width(), qMin(label->sizeHint().width(), area->width() - cell.left()));
    const int height = label->heightForWidth(width) > 0 ? label->heightForWidth(width) : label->sizeHint().height();
    const bool roomBelow = cell.bottom() + 1 + height <= area->height();
    label->setGeometry(cell.left(), roomBelow ? cell.bottom() + 1 : cell.top() - height, width, height);
    label->show();
    label->raise();
}

// Takes the notice away at the user's next key or click in the view or its viewport.
class GoneOnInput : public QObject
{
public:
    explicit GoneOnInput(QLabel *label) : QObject(label), m_label(label) {}

    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::MouseButtonPress) {
            m_label->hide();
            m_label->deleteLater();
        }
        return false;
    }

private:
    QLabel *m_label;
};

void dropOtherNotices(QWidget *area, const QLabel *kept)
{
    for (QLabel *label : area->findChildren<QLabel *>(QLatin1String(noticeName), Qt::FindDirectChildrenOnly)) {
        if (label != kept)
            label->deleteLater();
    }
}

} // namespace

void showRefusal(QLineEdit *editor, const QString &why)
{
    QWidget *area = editor->parentWidget();
    if (!area)
        return;
    // One line an editor, told again at each refusal.
    auto *label = qobject_cast<QLabel *>(editor->property("zorvRefusal").value<QObject *>());
    if (!label) {
        label = newNotice(area);
        editor->setProperty("zorvRefusal", QVariant::fromValue<QObject *>(label));
        QObject::connect(editor, &QObject::destroyed, label, &QObject::deleteLater);
        QObject::connect(editor, &QLineEdit::textEdited, label, &QWidget::hide);
    }
    dropOtherNotices(area, label);
    place(label, editor->geometry(), why);
    announcements::announceRefusal(editor, why);
}

void showRefusalAfterClose(QLineEdit *editor, const QString &why)
{
    QWidget *area = editor->parentWidget();
    if (!area)
        return;
    dropOtherNotices(area, nullptr);
    QLabel *label = newNotice(area);
    // From the next event on: the key or click that closed the editor is still on its way.
    auto *gone = new GoneOnInput(label);
    const QPointer<QWidget> view = area->parentWidget();
    QMetaObject::invokeMethod(gone, [gone, area, view] {
        area->installEventFilter(gone);
        if (view)
            view->installEventFilter(gone);
    }, Qt::QueuedConnection);
    place(label, editor->geometry(), why);
    announcements::announceRefusal(label, why);
}
