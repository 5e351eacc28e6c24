#include "RefusalNotice.h"

#include "platform/Announcements.h"

#include <QLabel>
#include <QLineEdit>

namespace {

const char *const noticeName = "lblValueRefused";

QLabel *noticeFor(QLineEdit *editor)
{
    QWidget *area = editor->parentWidget();
    for (QLabel *label : area->findChildren<QLabel *>(QLatin1String(noticeName), Qt::FindDirectChildrenOnly)) {
        if (label->property("zorvEditor").value<QObject *>() == editor)
            return label;
    }
    auto *label = new QLabel(area);
    label->setObjectName(QLatin1String(noticeName));
    label->setProperty("zorvEditor", QVariant::fromValue<QObject *>(editor));
    // The reason quotes what was typed and the mapping's pattern: never markup.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAutoFillBackground(true);
    label->setBackgroundRole(QPalette::ToolTipBase);
    label->setForegroundRole(QPalette::ToolTipText);
    label->setFrameShape(QFrame::Box);
    label->setMargin(2);
    QObject::connect(editor, &QObject::destroyed, label, &QObject::deleteLater);
    QObject::connect(editor, &QLineEdit::textEdited, label, &QWidget::hide);
    return label;
}

} // namespace

void showRefusal(QLineEdit *editor, const QString &why)
{
    if (!editor->parentWidget())
        return;
    QLabel *label = noticeFor(editor);
    label->setText(why);
    label->setAccessibleName(why);
    const QRect cell = editor->geometry();
    const int width = qMax(cell.width(), qMin(label->sizeHint().width(), editor->parentWidget()->width() - cell.left()));
    const int height = label->heightForWidth(width) > 0 ? label->heightForWidth(width) : label->sizeHint().height();
    const bool roomBelow = cell.bottom() + 1 + height <= editor->parentWidget()->height();
    label->setGeometry(cell.left(), roomBelow ? cell.bottom() + 1 : cell.top() - height, width, height);
    label->show();
    label->raise();
    announcements::announceRefusal(editor, why);
}
